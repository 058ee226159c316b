#include "config/own_block.h"

// Set from the engine's parameterBlock when the configurator starts.
ParameterBlock ownBlock;
