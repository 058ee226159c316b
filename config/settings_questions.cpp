/*
 * Walks the user through the settings as a small state machine: each step asks one question,
 * stores the answer in ownBlock, and its result decides which question follows. Answers are stored
 * at once, so later screens already use them, and after going back they are the preselected
 * choices. Nothing here touches a file; the caller writes ownBlock only when askSettingsQuestions
 * returns true.
 */
#include "config/settings_questions.h"

#include <stdint.h>

#include "config/choice_list.h"
#include "config/own_block.h"
#include "config/questions.h"
#include "config/text_console.h"
#include "config/text_prompt.h"

namespace {

// Answered and BackedOut are not questions: they end the loop in askSettingsQuestions with true
// and false.
enum class Question {
    Video,
    NormalForeground,
    NormalBackground,
    InverseForeground,
    InverseBackground,
    CheckCharacters,
    ExtendedKeyboard,
    Answered,
    BackedOut,
};

constexpr uint8_t foregroundBits = 0x0F;
constexpr uint8_t backgroundBits = 0x70;  // without the blink bit 80h
constexpr int backgroundShift = 4;
constexpr uint8_t fewestCheckCharacters = 2;
constexpr uint8_t mostCheckCharacters = 80;

Question askVideo() {
    const int choice = chooseFromList(videoChoices, ownBlock.videoMethod, videoQuestion);
    if (choice == choiceCancelled) return Question::BackedOut;
    ownBlock.videoMethod = static_cast<uint8_t>(choice);
    // directVideo must follow the new videoMethod at once, because the next question is already
    // drawn through the new output path.
    setDirectVideoFromBlock();
    return Question::NormalForeground;
}

// The foreground answer also clears the blink bit.
bool askForeground(uint8_t& attribute, const char* question) {
    const int choice = chooseFromList(foregroundChoices, attribute & foregroundBits, question);
    if (choice == choiceCancelled) return false;
    // For attribute 9Fh and choice 14 this gives 10h | 0Eh = 1Eh: the background stays and the
    // blink bit goes.
    attribute = static_cast<uint8_t>((attribute & backgroundBits) | choice);
    return true;
}

enum class BackgroundAnswer { Taken, SameAsForeground, Cancelled };

BackgroundAnswer askBackground(uint8_t& attribute, const char* question) {
    // The shift gives 0 to 7, a valid index, because the foreground question before it has cleared
    // bit 80h. With that bit set it would give 8 to 15, past the eight backgrounds.
    const int choice = chooseFromList(backgroundChoices, attribute >> backgroundShift, question);
    if (choice == choiceCancelled) return BackgroundAnswer::Cancelled;
    // Equal colours would make the text invisible, so nothing is stored and the same question
    // comes again.
    if (choice == (attribute & foregroundBits)) return BackgroundAnswer::SameAsForeground;
    attribute = static_cast<uint8_t>((attribute & foregroundBits) | (choice << backgroundShift));
    return BackgroundAnswer::Taken;
}

Question afterBackground(BackgroundAnswer answer, Question same, Question next, Question back) {
    switch (answer) {
    case BackgroundAnswer::Taken:
        return next;
    case BackgroundAnswer::SameAsForeground:
        return same;
    case BackgroundAnswer::Cancelled:
        break;
    }
    return back;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Shows 7 as "07"; hundreds are dropped, so 123 shows as "23". The field needs room for three
// bytes.
void showAsTwoDigits(uint8_t value, char* field) {
    field[0] = static_cast<char>('0' + value / 10 % 10);
    field[1] = static_cast<char>('0' + value % 10);
    field[2] = 0;
}

Question askCheckCharacters() {
    char field[checkCharactersDigits + answerBufferExtra];
    showAsTwoDigits(ownBlock.checkCharacters, field);
    for (;;) {
        promptForText(checkCharactersQuestion, checkCharactersLabel, checkCharactersDigits, field);
        if (field[0] == 0) return Question::InverseForeground;
        if (!isDigit(field[0]) || (field[1] != 0 && !isDigit(field[1]))) {
            showAsTwoDigits(ownBlock.checkCharacters, field);
            continue;
        }
        // A single digit is the whole number: "7" gives 7, "45" gives 4 * 10 + 5 = 45. The result
        // is at most 99 and fits the byte.
        const uint8_t value = static_cast<uint8_t>(field[1] == 0 ? field[0] - '0' : (field[0] - '0') * 10 + (field[1] - '0'));
        ownBlock.checkCharacters = value;
        // A value outside 2 to 80 is asked for again, so the last question, and with it a true
        // result, is reached only with a value in range.
        if (value >= fewestCheckCharacters && value <= mostCheckCharacters) return Question::ExtendedKeyboard;
        showAsTwoDigits(value, field);
    }
}

Question askExtendedKeyboard() {
    const int choice = chooseFromList(extendedKeyboardChoices, ownBlock.extendedKeyboard, extendedKeyboardQuestion);
    if (choice == choiceCancelled) return Question::CheckCharacters;
    ownBlock.extendedKeyboard = static_cast<uint8_t>(choice);
    return Question::Answered;
}

}  // namespace

// False only for retraceBeforeWritesOnly. With Fast, putCells writes to video memory without the
// library, whatever this switch holds.
void setDirectVideoFromBlock() { directVideo = ownBlock.videoMethod != retraceBeforeWritesOnly; }

// Backing out does not undo answers already stored in ownBlock; the caller must then leave the
// file unwritten.
bool askSettingsQuestions() {
    Question question = Question::Video;
    for (;;) {
        switch (question) {
        case Question::Video:
            question = askVideo();
            break;
        case Question::NormalForeground:
            question = askForeground(ownBlock.normalAttribute, normalForegroundQuestion) ? Question::NormalBackground
                                                                                          : Question::Video;
            break;
        case Question::NormalBackground:
            question = afterBackground(askBackground(ownBlock.normalAttribute, normalBackgroundQuestion),
                                       Question::NormalBackground, Question::InverseForeground,
                                       Question::NormalForeground);
            break;
        case Question::InverseForeground:
            question = askForeground(ownBlock.inverseAttribute, inverseForegroundQuestion) ? Question::InverseBackground
                                                                                            : Question::NormalForeground;
            break;
        case Question::InverseBackground:
            question = afterBackground(askBackground(ownBlock.inverseAttribute, inverseBackgroundQuestion),
                                       Question::InverseBackground, Question::CheckCharacters,
                                       Question::InverseForeground);
            break;
        case Question::CheckCharacters:
            question = askCheckCharacters();
            break;
        case Question::ExtendedKeyboard:
            question = askExtendedKeyboard();
            break;
        case Question::Answered:
            return true;
        case Question::BackedOut:
            return false;
        }
    }
}
