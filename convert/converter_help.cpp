/*
 * Holds the usage screens of the two converters and prints one when the command line asks for it.
 * Including the header first matters: its extern declarations let these const arrays be seen from
 * other source files. The default line length, the options and the backup names are plain words
 * here, so a change to any of them elsewhere must be repeated in the text.
 */
#include "convert/converter_help.h"

#include "common/help_option.h"
#include "platform/console.h"

// Each text fits an 80-column screen with room for the prompt below it.
const char kvn2txtHelp[] =
    "KVN2TXT lists a macro file as a text that TXT2KVN compiles back.\n"
    "\n"
    "Usage:  kvn2txt [options] macrofile[.kvn] [textfile[.txt]] [options]\n"
    "\n"
    "  macrofile  the macro file to list\n"
    "  textfile   the listing to write (without one: the macro file's name\n"
    "             up to its last \".\", with \".txt\")\n"
    "  -F         keys and longer items (<Enter>, <Delay:5>) on separate lines\n"
    "  -Ln        lines of at most n characters (without -L: 65)\n"
    "  -R         a listing that compiles back to exactly the same macro file\n"
    "  /?         show this help (on Linux also -h, --help; and --version)\n"
    "\n"
    "Options may stand before, between or after the names; on DOS they may\n"
    "start with \"/\" too. On Linux the name \"-\" is the standard input or output.\n"
    "An old listing is kept as NAME.TBK.\n";

// The .KBK here and the .TBK above repeat macroBackupExtension and listingBackupExtension.
const char txt2kvnHelp[] =
    "TXT2KVN compiles a macro text (a KVN2TXT listing, or one typed by hand)\n"
    "into a macro file for KVNRES and KVNRUN.\n"
    "\n"
    "Usage:  txt2kvn textfile[.txt] [macrofile[.kvn]]\n"
    "\n"
    "  textfile   the macro text to compile\n"
    "  macrofile  the macro file to write (without one: the text's name up to\n"
    "             its last \".\", with \".kvn\"); an old file is replaced only\n"
    "             when the whole text compiled, and kept as NAME.KBK\n"
    "  -C         check only: errors, warnings and memory, no file written\n"
    "  -E         messages also as FILE:LINE:COLUMN: for editors\n"
    "  /?         show this help\n"
    "\n"
    "Options may start with \"/\" on DOS; \"-\" is standard input or output on Linux.\n";

// Meant to run before any argument is used as a file name, so that asking for help opens and
// replaces nothing. Without such a request it prints nothing.
bool showHelpIfAsked(int argc, char** argv, const char* helpText) {
    if (!helpAsked(argc, argv)) return false;
    platform::writeConsoleText(helpText);
    return true;
}
