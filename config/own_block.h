// kvncfg's own ParameterBlock: the edit copy of the block being configured
// and, at the same time, what kvncfg's own screens take their colours and
// output path from, so the screen after an answer already shows it.
//
// kvncfg links the engine's parameterBlock (engine/parameter_block.cpp) and
// never changes it: it is the block as the programs ship it, and its marker
// is the one the file search looks for.
#pragma once
#include "engine/parameter_block.h"

extern ParameterBlock ownBlock;
