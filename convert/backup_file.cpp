#include "convert/backup_file.h"

#include "convert/console_messages.h"
#include "convert/file_names.h"
#include "platform/file_io.h"

bool keepOldFile(const char* target, const char* extension, const char* inputName, const char* what, char* backup) {
    if (!platform::sameFile(target, target)) return true;  // nothing there to lose
    bool named = backupFileName(target, extension, backup, fileNameCapacity);
    // A backup name that reaches the input or the target itself would lose
    // the very file it is meant to keep.
    bool kept = named && !platform::sameFile(backup, inputName) && !platform::sameFile(backup, target);
    if (kept && platform::sameFile(backup, backup)) kept = platform::removeFile(backup);
    if (kept) kept = platform::renameFile(target, backup);
    if (!kept) {
        printProblem("Old %s [%s] could not be kept as a backup; nothing was written.\n", what, target);
        return false;
    }
    printMessage("Old %s [%s] kept as [%s].\n", what, target, backup);
    return true;
}
