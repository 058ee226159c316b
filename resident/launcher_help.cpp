/*
 * Holds the two usage texts as character arrays, each joined by the compiler from its lines.
 * residentMain prints residentHelp when options.help is set and returns 0 before it looks for a
 * resident copy. The include of launcher_help.h is needed here: a const array at namespace scope
 * is otherwise local to its file, and the extern declarations give both names external linkage.
 * The option letters must stay in step with the switch in noteOption, which drops unknown ones
 * silently.
 */
#include "resident/launcher_help.h"

#include "platform/transient.h"

// Each text fits an 80-column screen with room for the prompt below it.
TRANSIENT_CONST const char residentHelp[] =
    "KVNRES puts the Keyvane macro engine under every program run after it.\n"
    "\n"
    "Usage:  kvnres [options] [macrofile[.kvn]] [options]\n"
    "\n"
    "  macrofile  the macros to load (without one the engine starts empty);\n"
    "             when KVNRES is resident already, they replace its macros\n"
    "  /A         play the first macro at once\n"
    "  /Bn        MACRO memory of n bytes (at least the file's macros + 512)\n"
    "  /D         record the time between keystrokes as delays\n"
    "  /E         the engine reads keys with the extended keyboard functions\n"
    "  /F         feed played keys into the BIOS keyboard buffer\n"
    "  /S         record changes of the Shift, Ctrl and Alt keys\n"
    "  /U         remove the resident KVNRES from memory\n"
    "  /?         show this help\n"
    "\n"
    "/B, /E and /F take effect only when KVNRES is installed.\n"
    "Keys: Ctrl+Alt+M menu, Alt+= record, Alt+- stop, Esc cancel, ` complete.\n";

// /U is left out here, though noteOption accepts the letter. Both texts have 17 lines, which
// leaves 8 on a 25-line screen.
TRANSIENT_CONST const char runnerHelp[] =
    "KVNRUN runs one program with the Keyvane macro engine, then removes it.\n"
    "\n"
    "Usage:  kvnrun [options] macrofile[.kvn] [options] program [arguments]\n"
    "\n"
    "  macrofile  the macros to load\n"
    "  program    the program to run (.COM or .EXE, searched along PATH),\n"
    "             with its own arguments behind it\n"
    "  /A         play the first macro at once\n"
    "  /Bn        MACRO memory of n bytes (at least the file's macros + 512)\n"
    "  /D         record the time between keystrokes as delays\n"
    "  /E         the engine reads keys with the extended keyboard functions\n"
    "  /F         feed played keys into the BIOS keyboard buffer\n"
    "  /S         record changes of the Shift, Ctrl and Alt keys\n"
    "  /?         show this help\n"
    "\n"
    "Options count only in front of the program's name.\n"
    "Keys: Ctrl+Alt+M menu, Alt+= record, Alt+- stop, Esc cancel, ` complete.\n";
