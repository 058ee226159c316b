/*
 * Holds the wording of the screens and, through the order of the lists, the values the answers
 * stand for. The result of chooseFromList is stored or compared as an index into these lists, so
 * moving an entry changes what is written into the executables.
 */
#include "config/questions.h"

// The order must match enum Version, since runConfigurator compares the chosen index with KvnRes
// and Both.
const ChoiceItem versionChoices[] = {
    {"KvnRes", "Configure resident version of Keyvane."},
    {"KvnRun", "Configure load and run version of Keyvane."},
    {"Both", "Configure both versions of Keyvane."},
    {"", ""},
};

// The index goes into videoMethod unchanged: Fast stores 0 and Snowchecked 1.
const ChoiceItem videoChoices[] = {
    {"Fast", "Updates directly to screen memory.  Fast but there may be snow."},
    {"Snowchecked", "Screen updates will be slower, but without snow."},
    {"", ""},
};

// The PC text colours in attribute order; backgrounds are the first eight.
const ChoiceItem foregroundChoices[] = {
    {"Black", ""},
    {"Blue", ""},
    {"Green", ""},
    {"Cyan", ""},
    {"Red", ""},
    {"Magenta", ""},
    {"Brown", ""},
    {"Light Gray", ""},
    {"Dark Gray", ""},
    {"Light Blue", ""},
    {"Light Green", ""},
    {"Light Cyan", ""},
    {"Light Red", ""},
    {"Light Magenta", ""},
    {"Yellow", ""},
    {"White", ""},
    {"", ""},
};

// Only eight entries, because the background has three bits of the attribute (70h); the bit above
// them is the blink bit.
const ChoiceItem backgroundChoices[] = {
    {"Black", ""},
    {"Blue", ""},
    {"Green", ""},
    {"Cyan", ""},
    {"Red", ""},
    {"Magenta", ""},
    {"Brown", ""},
    {"Light Gray", ""},
    {"", ""},
};

const ChoiceItem extendedKeyboardChoices[] = {
    {"No", "I do not have or want to use the extended keys on my keyboard."},
    {"Yes", "I have an extended keyboard and want to access the extra keys."},
    {"", ""},
};

// 0x01, three blanks, 0x01 on each side: the blanks show in inverseAttribute.
#define FRAMED(question) "\x01   \x01" question "\x01   \x01"

const char versionQuestion[] = FRAMED(" What version of Keyvane do you want to configure? ");
const char videoQuestion[] = FRAMED(" What VIDEO option best suits your hardware? ");
const char normalForegroundQuestion[] = FRAMED(" Choose a FOREGROUND color for NORMAL text. ");
const char normalBackgroundQuestion[] = FRAMED(" Choose a BACKGROUND color for NORMAL text. ");
// The inner pair of 0x01 shows the word INVERSE in inverseAttribute. Switches inside a question
// must come in pairs; after an odd number the closing blanks would appear in the base attribute.
const char inverseForegroundQuestion[] = FRAMED(" Choose a FOREGROUND color for \x01INVERSE\x01 text. ");
const char inverseBackgroundQuestion[] = FRAMED(" Choose a BACKGROUND color for \x01INVERSE\x01 text. ");
const char checkCharactersQuestion[] = FRAMED(" How many characters do you want checked for Macro Completion? ");
const char extendedKeyboardQuestion[] = FRAMED(" Do you have and want to support an extended keyboard? ");

#undef FRAMED

// The range stands here as plain text and must agree with fewestCheckCharacters and
// mostCheckCharacters, which do the checking.
const char checkCharactersLabel[] = "Check Characters (2-80)";

const char notEnoughMemoryMessage[] = "Not enough memory to run KVNCFG.  Press any key to continue.";
const char fileNotFoundMessage[] = "KVN(RES) could not be found.  Press any key to continue.";
const char readErrorMessage[] = "Error reading KVN(RES).  Press any key to continue.";
const char openForWritingErrorMessage[] = "Error writing KVN(RES).  Press any key to continue.";
const char writeErrorMessage[] = "Error writing KVN.  Press any key to continue.";
