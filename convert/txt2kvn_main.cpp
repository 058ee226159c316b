// txt2kvn <textfile>[.txt] <macrofile>[.kvn]; no options but /? for help.
#include "common/text.h"
#include "convert/console_messages.h"
#include "convert/converter_help.h"
#include "convert/file_names.h"
#include "convert/listing_compiler.h"
#include "platform/console.h"

int programMain(int argc, char** argv) {
    if (showHelpIfAsked(argc, argv, txt2kvnHelp)) return 0;
    if (argc < 2) {
        printMessage("Usage:  txt2kvn <textfile>[.txt] <macrofile>[.kvn]\n");
        return 1;
    }
    static ConverterNames fileNames;
    const char* givenOutput = argc > 2 ? argv[2] : nullptr;
    if (!deriveConverterNames(argv[1], givenOutput, ".txt", ".kvn", fileNames)) {
        printMessage("File name [%s] is too long.\n",
                     givenOutput != nullptr && textLength(givenOutput) > textLength(argv[1]) ? givenOutput : argv[1]);
        return 1;
    }
    return compileListingFile(fileNames.input, fileNames.output);
}
