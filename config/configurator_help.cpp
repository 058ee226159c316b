#include "config/configurator_help.h"

// Fits an 80-column screen with room for the prompt below it.
const char configuratorHelp[] =
    "KVNCFG sets, inside KVNRES.EXE and KVNRUN.EXE, how the engine writes to\n"
    "the screen, the colours of its NORMAL and INVERSE text, how many\n"
    "characters macro completion compares and extended-keyboard support.\n"
    "\n"
    "Usage:  kvncfg [program[.exe]]\n"
    "\n"
    "  (nothing)  asks which to configure: KvnRes, KvnRun or Both\n"
    "  program    configures that program file (\".exe\" stands in place of\n"
    "             any extension given)\n"
    "  /?         show this help\n"
    "\n"
    "Each screen asks one question: the arrow keys choose, Enter takes the\n"
    "answer, Esc goes back. New settings take effect the next time the program\n"
    "starts; for a resident KVNRES: KVNRES /U, then KVNRES again.\n";
