#include "resident/resident_startup.h"

#include "engine/screen_output.h"
#include "resident/installation.h"
#include "resident/launcher_help.h"
#include "resident/launcher_options.h"
#include "resident/resident_copy.h"
#include "resident/resident_reload.h"
#include "resident/resident_removal.h"
#include "resident/startup_store.h"
#include "platform/stack_switch.h"
#include "platform/transient.h"

namespace {

TRANSIENT_CONST const char noFreeNumber[] = "No free multiplex number (C0h to FFh) for KVNRES.\n";

// Static, not in the frame of residentMain: the popup's stack begins right
// below that frame once the program stays resident.
TRANSIENT_BSS LauncherOptions options;
TRANSIENT_BSS MultiplexSurvey survey;

// /U, or a copy of this build already resident: everything happens there.
// Not inlined, so that its frames are gone before the stack is recorded.
TRANSIENT_CODE __attribute__((noinline)) bool handledByResidentCopy(int argc, char** argv, int& exitCode) {
    surveyMultiplexNumbers(survey);
    if (options.removeResident) {
        exitCode = removeResidentCopy(survey);
        return true;
    }
    if (survey.found == CopyFound::OtherBuild) {
        exitCode = refuse(otherBuildMessage);
        return true;
    }
    if (survey.found == CopyFound::SameBuild) {
        exitCode = loadIntoResidentCopy(survey.copy, options, argc > 1 ? argv[1] : nullptr);
        return true;
    }
    if (survey.freeNumber == 0) {
        // Installed without it, no later kvnres could find this copy.
        exitCode = refuse(noFreeNumber);
        return true;
    }
    return false;
}

}  // namespace

TRANSIENT_CODE int residentMain(int argc, char** argv) {
    options = LauncherOptions{};
    takeOptions(argc, argv, 0, options);
    if (options.help) {
        printString(residentHelp);
        return 0;
    }
    int exitCode = 0;
    if (handledByResidentCopy(argc, argv, exitCode)) return exitCode;
    recordInDosAddress();
    applyOptions(options);
    // Further names are ignored.
    if (!prepareStore(argc > 1 ? argv[1] : nullptr, allocateStoreBehindImage)) return 1;
    // The popup runs on the program's stack, all of it: once the program
    // stays resident, nothing of the start-up is needed any more.
    installEngine(platform::programStackTop());
    releaseEnvironment();
    installInstallationCheck(survey.freeNumber);
    stayResident();
    return 0;
}
