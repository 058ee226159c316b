/*
 * Turns command-line arguments into a LauncherOptions record and, as a separate step, into engine
 * settings. takeOptions walks argv, passes each option to noteOption and closes the gap with
 * removeArgument, so the caller's argc and argv change. applyOptions later copies what was given
 * into the engine's variables.
 */
#include "resident/launcher_options.h"

#include "common/text.h"
#include "engine/engine_state.h"
#include "engine/parameter_block.h"
#include "platform/transient.h"

namespace {

TRANSIENT_CODE void noteOption(const char* argument, LauncherOptions& options) {
    // A lone "-" or "/" has its terminator here and falls to default. Letters behind the first are
    // not read: /AD sets only autoStart.
    switch (lowerAscii(argument[1])) {
    case 'a':
        options.autoStart = true;
        break;
    case 'b':
        // Only the low 16 bits of the number count: -B70000 gives 4464.
        options.storeSizeGiven = true;
        options.storeSize = static_cast<uint16_t>(parseDecimal(argument + 2, textLength(argument + 2)));
        break;
    case 'd':
        options.recordDelays = true;
        break;
    case 'e':
        options.extendedKeyboard = true;
        break;
    case 'f':
        options.bufferFeed = true;
        break;
    case 's':
        options.recordShiftState = true;
        break;
    case 'u':
        options.removeResident = true;
        break;
    case '?':
        options.help = true;
        break;
    default:
        break;  // unknown letters are dropped without a word
    }
}

TRANSIENT_CODE void removeArgument(int& argc, char** argv, int position) {
    // The last step copies argv[argc], the null that ends the list.
    for (int at = position; at < argc; ++at) argv[at] = argv[at + 1];
    --argc;
    argv[argc] = nullptr;
}

}  // namespace

TRANSIENT_CODE bool isOptionArgument(const char* argument) { return argument[0] == '-' || argument[0] == '/'; }

TRANSIENT_CODE void takeOptions(int& argc, char** argv, int lastPosition, LauncherOptions& options) {
    int position = 1;
    // With lastPosition 2, "file /D prog /X" loses /D; prog then stands at position 2, and the
    // walk ends at 3 with /X untouched.
    while (position < argc && (lastPosition == 0 || position <= lastPosition)) {
        if (!isOptionArgument(argv[position])) {
            ++position;
            continue;
        }
        noteOption(argv[position], options);
        removeArgument(argc, argv, position);
    }
}

TRANSIENT_CODE void applyOptions(const LauncherOptions& options) {
    // An option not given leaves its setting as configured; nothing is cleared here.
    if (options.autoStart) autoStart = 1;
    if (options.storeSizeGiven) storeSize = options.storeSize;
    if (options.recordDelays) recordDelays = 1;
    // In memory only: the program file keeps its configured value.
    if (options.extendedKeyboard) parameterBlock.extendedKeyboard = 1;
    if (options.bufferFeed) bufferFeed = 1;
    if (options.recordShiftState) recordShiftState = 1;
}
