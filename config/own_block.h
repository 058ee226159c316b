// kvncfg's own ParameterBlock: the edit copy of the block being configured
// and, at the same time, what kvncfg's own screens take their colours and
// output path from, so the screen after an answer already shows it.
#pragma once
#include "engine/parameter_block.h"

// The block as the programs ship it; also the marker the file search looks for.
extern const ParameterBlock shippedBlock;
extern ParameterBlock ownBlock;
