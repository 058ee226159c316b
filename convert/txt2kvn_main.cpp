// txt2kvn <textfile>[.txt] <macrofile>[.kvn], options -C (check only) and
// -E (messages also as FILE:LINE:COLUMN: for editors) anywhere; /? for help.
#include "common/text.h"
#include "convert/console_messages.h"
#include "convert/converter_help.h"
#include "convert/converter_options.h"
#include "convert/file_names.h"
#include "convert/listing_compiler.h"
#include "platform/console.h"
#include "platform/file_io.h"

namespace {

// Only a dash or slash with one letter is an option here, so that a Linux
// path such as /tmp/notes.txt still names a file.
bool isLetterOption(const char* argument) { return isOption(argument) && argument[1] != '\0' && argument[2] == '\0'; }

}  // namespace

extern const char programOptions[] = "ce";

int programMain(int argc, char** argv) {
    if (showHelpIfAsked(argc, argv, txt2kvnHelp)) return 0;
    CompileOptions options;
    const char* names[2] = {nullptr, nullptr};
    int nameCount = 0;
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        if (isLetterOption(argument)) {
            char letter = lowerAscii(argument[1]);
            if (letter == 'c') options.checkOnly = true;
            if (letter == 'e') options.editorMessages = true;
            continue;
        }
        if (nameCount < 2) names[nameCount] = argument;
        ++nameCount;
    }
    if (nameCount < 1) {
        printProblem("Usage:  txt2kvn <textfile>[.txt] <macrofile>[.kvn]\n");
        return 1;
    }
    static ConverterNames fileNames;
    const char* givenOutput = names[1];
    bool followCase = platform::namesKeepLetterCase();
    if (!deriveConverterNames(names[0], givenOutput, ".txt", ".kvn", fileNames, followCase)) {
        printProblem("File name [%s] is too long.\n",
                     givenOutput != nullptr && textLength(givenOutput) > textLength(names[0]) ? givenOutput : names[0]);
        return 1;
    }
    findInputFile(fileNames.input, ".txt", followCase);
    return compileListingFile(fileNames.input, fileNames.output, options);
}
