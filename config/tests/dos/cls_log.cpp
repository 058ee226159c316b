// CLSLOG.EXE: stands in for the command interpreter in the DOSBox tests of
// KVNCFG (COMSPEC=C:\CLSLOG.EXE). Each run writes its arguments, separated
// by blanks, into the first of CLS1.LOG to CLS9.LOG that does not exist
// yet, so the test sees how often and with what KVNCFG ran it, and knows
// when KVNCFG has got past its start-up.
#include "platform/console.h"
#include "platform/file_io.h"

#include <string.h>

int programMain(int argc, char** argv) {
    char name[] = "CLS1.LOG";
    constexpr int digitAt = 3;
    for (char digit = '1'; digit <= '9'; ++digit) {
        name[digitAt] = digit;
        platform::FileHandle existing = platform::openFile(name);
        if (existing != platform::invalidFile) {
            platform::closeFile(existing);
            continue;
        }
        platform::FileHandle log = platform::createFile(name);
        if (log == platform::invalidFile) return 1;
        for (int i = 1; i < argc; ++i) {
            if (i > 1) platform::writeFile(log, " ", 1);
            platform::writeFile(log, argv[i], strlen(argv[i]));
        }
        platform::closeFile(log);
        return 0;
    }
    return 1;
}
