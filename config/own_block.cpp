#include "config/own_block.h"

const ParameterBlock shippedBlock = {
    {'$', '$', '$', 'P', 'A', 'R', 'M', 'S', '$', '$', '$'},
    Fast,  // videoMethod
    0x70,  // normalAttribute: black on light grey
    0x1E,  // inverseAttribute: yellow on blue
    10,    // checkCharacters
    0,     // extendedKeyboard
};

// Set from shippedBlock when the configurator starts.
ParameterBlock ownBlock;
