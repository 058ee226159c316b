#include "engine/parameter_block.h"

// Nothing refers to the marker, so "used" keeps the object, and it being one
// object keeps the 16 bytes together and in order. It is written at start-up
// (-E), so it lives in the initialised data, never in read-only sections
// that a linker might merge. The marker is spelt as characters, not as a
// string literal, so no second copy of it lands in the string pool.
__attribute__((used)) ParameterBlock parameterBlock = {
    {'$', '$', '$', 'P', 'A', 'R', 'M', 'S', '$', '$', '$'},
    Fast,  // videoMethod
    0x70,  // normalAttribute: black on light grey
    0x1E,  // inverseAttribute: yellow on blue
    10,    // checkCharacters
    0,     // extendedKeyboard
};
