#include "runner/runner_startup.h"

#include "engine/interrupt_hooks.h"
#include "engine/macro_store.h"
#include "engine/popup_dos_state.h"
#include "engine/screen_output.h"
#include "platform/dos_guards.h"
#include "platform/stack_switch.h"
#include "resident/installation.h"
#include "resident/launcher_help.h"
#include "resident/launcher_options.h"
#include "resident/startup_store.h"
#include "runner/child_program.h"

namespace {

// Options count only in front of the program's name: in the first two places.
constexpr int optionPositions = 2;
// Left below engineStack for the frames of the call that runs the program,
// which stay in place while the popup can run. Measured 106 bytes deep in
// DOSBox; MS-DOS saves about 18 more bytes of registers on the caller's
// stack during EXEC, so 128 would leave almost nothing to spare.
constexpr uint16_t programCallRoom = 192;

const char usageMessage[] = "Usage:  kvnrun <macrofile>[.kvn] <program>[.exe|.com] [program parms...]\n";

// INT 23h and 24h as we inherited them: the child's.
platform::FarPointer inheritedHandlers[guardedDosHandlers];

// optionsTaken: the options that stood in front of the program's name.
// The program is found before anything is hooked: its search may meet a
// critical error, and a name that cannot run needs no engine.
bool programFound(int argc, char** argv, int optionsTaken) {
    if (argc < 3) {
        printString("No program to run.\n");
        return false;
    }
    // In our own tail the program's name follows the options and the macro file.
    if (prepareChildProgram(argv[2], static_cast<uint16_t>(optionsTaken + 1))) return true;
    printString("Could not run program [");
    printString(argv[2]);
    printString("].\n");
    return false;
}

bool runProgram(char** argv) {
    uint8_t exitCode = 0;
    if (runChildProgram(inheritedHandlers, exitCode)) return true;
    printString("Could not run program [");
    printString(argv[2]);
    printString("].\n");
    return false;
}

}  // namespace

int runnerMain(int argc, char** argv) {
    keepOwnCommandTail();
    // Our own calls meet breaks and critical errors with our own handlers:
    // the inherited ones would end us, hooked or not. DOS puts the
    // inherited ones back from our PSP when we end.
    takeBreakAndErrorHandling(inheritedHandlers, guardedDosHandlers);
    LauncherOptions options;
    int argumentsGiven = argc;
    takeOptions(argc, argv, optionPositions, options);
    if (options.help) {
        printString(runnerHelp);
        return 0;
    }
    recordInDosAddress();
    applyOptions(options);
    if (argc < 2) {
        printString(usageMessage);
        return 0;
    }
    if (!prepareStore(argv[1], allocateStore)) return 1;
    if (!programFound(argc, argv, argumentsGiven - argc)) return 1;
    platform::FarPointer stack = platform::currentStack();
    stack.offset = static_cast<uint16_t>(stack.offset - programCallRoom);
    // Whichever way our process ends from here on, DOS goes through this
    // before anything can be loaded into our freed block.
    platform::runAtProcessExit(unhookEngineVectorsAtExit);
    installEngine(stack);
    bool ran = runProgram(argv);
    unhookEngineVectors();
    platform::dropProcessExitAction();
    return ran ? 0 : 1;
}
