// The installation-wide settings, kept behind a marker in the program's
// initialised data so that the configurator can find and rewrite them in
// the executable file. The engine reads the fields in place.
#pragma once
#include <stddef.h>
#include <stdint.h>

enum VideoMethod : uint8_t {
    Fast = 0,         // straight into video memory
    Snowchecked = 1,  // wait for the retrace before row saves, restores and writes
    // 2: wait before text writes only; 3 to 255 behave as Fast.
};
constexpr uint8_t retraceBeforeWritesOnly = 2;

constexpr uint16_t parameterMarkerLength = 11;

struct ParameterBlock {
    char marker[parameterMarkerLength];  // "$$$PARMS$$$", no terminating zero of its own
    uint8_t videoMethod;
    uint8_t normalAttribute;
    uint8_t inverseAttribute;
    uint8_t checkCharacters;  // longest text before the cursor that completion tries
    uint8_t extendedKeyboard; // exactly 1: the engine's key reads use INT 16h 10h and 11h
};
static_assert(sizeof(ParameterBlock) == 16, "the configurator rewrites 16 bytes");
static_assert(offsetof(ParameterBlock, videoMethod) == 11, "settings follow the marker directly");
static_assert(offsetof(ParameterBlock, normalAttribute) == 12, "layout shared with the configurator");
static_assert(offsetof(ParameterBlock, inverseAttribute) == 13, "layout shared with the configurator");
static_assert(offsetof(ParameterBlock, checkCharacters) == 14, "layout shared with the configurator");
static_assert(offsetof(ParameterBlock, extendedKeyboard) == 15, "layout shared with the configurator");

// Constant after start-up, except that option -E sets extendedKeyboard.
extern ParameterBlock parameterBlock;
