#include "resident/resident_startup.h"

#include "engine/screen_output.h"
#include "resident/installation.h"
#include "resident/launcher_help.h"
#include "resident/launcher_options.h"
#include "resident/startup_store.h"
#include "platform/stack_switch.h"
#include "platform/transient.h"

TRANSIENT_CODE int residentMain(int argc, char** argv) {
    LauncherOptions options;
    takeOptions(argc, argv, 0, options);
    if (options.help) {
        printString(residentHelp);
        return 0;
    }
    recordInDosAddress();
    applyOptions(options);
    // Further names are ignored.
    if (!prepareStore(argc > 1 ? argv[1] : nullptr, allocateStoreBehindImage)) return 1;
    // The popup runs on this very stack: once the program stays resident,
    // nothing of the start-up below this point is needed any more.
    installEngine(platform::currentStack());
    releaseEnvironment();
    stayResident();
    return 0;
}
