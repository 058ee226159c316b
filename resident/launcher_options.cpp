#include "resident/launcher_options.h"

#include "common/text.h"
#include "engine/engine_state.h"
#include "engine/parameter_block.h"

namespace {

void applyOption(const char* argument) {
    switch (lowerAscii(argument[1])) {
    case 'a':
        autoStart = 1;
        break;
    case 'b':
        // Only the low 16 bits of the number count: -B70000 gives 4464.
        storeSize = static_cast<uint16_t>(parseDecimal(argument + 2, textLength(argument + 2)));
        break;
    case 'd':
        recordDelays = 1;
        break;
    case 'e':
        // In memory only: the program file keeps its configured value.
        parameterBlock.extendedKeyboard = 1;
        break;
    case 'f':
        bufferFeed = 1;
        break;
    case 's':
        recordShiftState = 1;
        break;
    default:
        break;  // unknown letters are dropped without a word
    }
}

void removeArgument(int& argc, char** argv, int position) {
    for (int at = position; at < argc; ++at) argv[at] = argv[at + 1];
    --argc;
    argv[argc] = nullptr;
}

}  // namespace

bool isOptionArgument(const char* argument) { return argument[0] == '-' || argument[0] == '/'; }

void takeOptions(int& argc, char** argv, int lastPosition) {
    int position = 1;
    while (position < argc && (lastPosition == 0 || position <= lastPosition)) {
        if (!isOptionArgument(argv[position])) {
            ++position;
            continue;
        }
        applyOption(argv[position]);
        removeArgument(argc, argv, position);
    }
}
