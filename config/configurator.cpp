/*
 * Runs one session: it prepares the screen, settles which executable to change, then reads, edits
 * and writes back that file's parameter block. Reading must come before writing, because
 * readExecutable fills the shared image with the bytes and the block position that writeExecutable
 * uses. ownBlock carries the answers from one to the other. Once the screen is set up, every
 * return goes through normalEnd or errorEnd, which call restoreVideoState.
 */
#include "config/configurator.h"

#include "common/help_option.h"
#include "config/choice_list.h"
#include "config/command_interpreter.h"
#include "config/configurator_help.h"
#include "config/executable_image.h"
#include "config/file_name.h"
#include "config/keyboard.h"
#include "config/own_block.h"
#include "config/questions.h"
#include "config/screen_drawing.h"
#include "config/settings_questions.h"
#include "config/video_state.h"
#include "platform/console.h"

namespace {

constexpr int normalExit = 0;
constexpr int errorExit = 1;
// The error end leaves the cursor here (counted from 1), below the message.
constexpr int errorCursorRow = 2;
constexpr int errorCursorColumn = 1;

constexpr char residentFile[] = "kvnres.exe";
constexpr char runnerFile[] = "kvnrun.exe";

// Serves both the read and the write of a pass, so the bytes go back to the file they came from.
char fileName[fileNameCapacity];

// Only the fixed names come here, and they fit.
void setFileName(const char* name) {
    int length = 0;
    for (; name[length] != 0 && length < fileNameCapacity - 1; ++length) fileName[length] = name[length];
    fileName[length] = 0;
}

int normalEnd() {
    restoreVideoState();
    runClearScreenCommand();
    return normalExit;
}

int errorEnd(const char* message) {
    drawText(0, 0, message, ownBlock.inverseAttribute);
    setCursorPosition(errorCursorRow, errorCursorColumn);
    // Without this wait the screen would be restored and cleared before the message could be read.
    waitKey();
    restoreVideoState();
    runClearScreenCommand();
    return errorExit;
}

// Done has no message and gives nullptr, which drawText cannot take, so only failures may be
// passed on to errorEnd.
const char* messageFor(ImageResult result, bool writing) {
    switch (result) {
    case ImageResult::Done:
        break;
    case ImageResult::NotOpened:
        return writing ? openForWritingErrorMessage : fileNotFoundMessage;
    case ImageResult::ReadFailed:
    case ImageResult::NoBlock:
        return readErrorMessage;
    case ImageResult::WriteFailed:
        return writeErrorMessage;
    }
    return nullptr;
}

}  // namespace

int runConfigurator(int argc, char** argv) {
    // Help only: no command interpreter, no screen, no file. Only the first
    // argument counts, as for a program name.
    if (argc >= 2 && isHelpOption(argv[1])) {
        platform::writeConsoleText(configuratorHelp);
        return 0;
    }
    // The first screens need colours and an output path before any file is read, so the shipped
    // block serves until copyBlockFromImage replaces it.
    ownBlock = parameterBlock;
    image = ExecutableImage{};

    runClearScreenCommand();
    saveVideoState();
    locateVideoMemory();
    selectTextMode();
    setDirectVideoFromBlock();
    hideCursor();

    const bool named = argc >= 2;
    int version = KvnRes;
    if (!named) {
        version = chooseFromList(versionChoices, KvnRes, versionQuestion);
        if (version == choiceCancelled) return normalEnd();
    }
    if (!allocateImageBuffer()) return errorEnd(notEnoughMemoryMessage);
    if (named) {
        // A name too long for the buffer cannot name a DOS file either.
        if (!buildFileName(argv[1], fileName)) return errorEnd(fileNotFoundMessage);
    } else {
        setFileName(version == KvnRes ? residentFile : runnerFile);
    }

    // With Both, the first pass handles kvnrun.exe and the second kvnres.exe. The second pass
    // reads its own file to get its block position but keeps ownBlock, so both files receive the
    // same 16 bytes. A failure in the second pass leaves kvnrun.exe already changed.
    for (bool secondOfBoth = false;; secondOfBoth = true) {
        const ImageResult read = readExecutable(fileName);
        if (read != ImageResult::Done) return errorEnd(messageFor(read, false));
        if (!secondOfBoth) {
            copyBlockFromImage(&ownBlock);
            if (!askSettingsQuestions()) return normalEnd();
        }
        const ImageResult written = writeExecutable(fileName, &ownBlock);
        if (written != ImageResult::Done) return errorEnd(messageFor(written, true));
        if (named || version != Both || secondOfBoth) return normalEnd();
        setFileName(residentFile);
    }
}
