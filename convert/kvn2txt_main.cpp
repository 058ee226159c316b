// kvn2txt <macrofile>[.kvn] <textfile>[.txt], options -F, -Ln and -R anywhere.
#include "common/text.h"
#include "convert/console_messages.h"
#include "convert/converter_help.h"
#include "convert/converter_options.h"
#include "convert/file_names.h"
#include "convert/listing_writer.h"
#include "platform/console.h"
#include "platform/file_io.h"

// A const array at namespace scope has internal linkage by default; extern lets other source files
// link to it.
extern const char programOptions[] = "frl#";

int programMain(int argc, char** argv) {
    // Runs before the names are counted, so a help request without file names still exits with 0.
    if (showHelpIfAsked(argc, argv, kvn2txtHelp)) return 0;
    ListingSettings settings{defaultLineLimit, false};
    const char* names[2] = {nullptr, nullptr};
    int nameCount = 0;
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        if (isOption(argument)) {
            char letter = lowerAscii(argument[1]);
            if (letter == 'f') settings.separateText = true;
            if (letter == 'r') settings.lossless = true;
            // The number starts right after the dash and letter: "-L72" parses "72".
            if (letter == 'l') settings.lineLimit = static_cast<uint16_t>(parseDecimal(argument + 2, textLength(argument + 2)));
            continue;
        }
        // Names past the second are counted but not stored, which keeps the write inside the
        // array.
        if (nameCount < 2) names[nameCount] = argument;
        ++nameCount;
    }
    if (nameCount < 1) {
        printProblem("Usage:  kvn2txt <macrofile>[.kvn] <textfile>[.txt]\n");
        return 1;
    }
    static ConverterNames fileNames;
    bool followCase = platform::namesKeepLetterCase();
    if (!deriveConverterNames(names[0], names[1], ".kvn", ".txt", fileNames, followCase)) {
        // Shows the longer name, the first on a tie. With one name, the count test stops
        // textLength from reading the null names[1].
        printProblem("File name [%s] is too long.\n", names[nameCount > 1 && textLength(names[1]) > textLength(names[0]) ? 1 : 0]);
        return 1;
    }
    findInputFile(fileNames.input, ".kvn", followCase);
    return listMacroFile(fileNames.input, fileNames.output, settings);
}
