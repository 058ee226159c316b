// The texts of the configurator's screens: the choice lists, the questions
// and the error messages, word for word.
#pragma once
#include "config/choice_list.h"

// Index = the value stored.
enum Version { KvnRes = 0, KvnRun = 1, Both = 2 };

extern const ChoiceItem versionChoices[];
extern const ChoiceItem videoChoices[];
extern const ChoiceItem foregroundChoices[];  // the 16 colours
extern const ChoiceItem backgroundChoices[];  // their first eight
extern const ChoiceItem extendedKeyboardChoices[];

// Each framed by three blanks in inverseAttribute on both sides.
extern const char versionQuestion[];
extern const char videoQuestion[];
extern const char normalForegroundQuestion[];
extern const char normalBackgroundQuestion[];
extern const char inverseForegroundQuestion[];
extern const char inverseBackgroundQuestion[];
extern const char checkCharactersQuestion[];
extern const char extendedKeyboardQuestion[];

extern const char checkCharactersLabel[];
constexpr int checkCharactersDigits = 2;

extern const char notEnoughMemoryMessage[];
extern const char fileNotFoundMessage[];
extern const char readErrorMessage[];
extern const char openForWritingErrorMessage[];
extern const char writeErrorMessage[];
