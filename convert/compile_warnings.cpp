#include "convert/compile_warnings.h"

#include "common/key_names.h"
#include "common/text_format.h"
#include "convert/console_messages.h"
#include "convert/key_sections.h"
#include "convert/raw_key.h"

namespace {

// Fixed room: DOS gives txt2kvn one 64 KiB segment for everything. Warnings
// past the room are counted; macros past the room are still checked against
// the ones remembered.
constexpr uint16_t warningRoom = 32;
constexpr uint16_t macroKeyRoom = 128;

struct MacroKey {
    uint32_t line;
    uint16_t word;
    uint8_t shiftMask;
};

CompileWarning warnings[warningRoom];
uint16_t warningCount;
uint32_t warningsDropped;
MacroKey macroKeys[macroKeyRoom];
uint16_t macroKeyCount;

// "Ctrl", "Alt+Left Shift": the shift keys of a mask, strongest first.
void formatShiftNames(uint8_t shiftMask, char* text, uint32_t capacity) {
    static const char* const names[] = {"Alt", "Ctrl", "Left Shift", "Right Shift"};
    static const uint8_t bits[] = {8, 4, 2, 1};
    uint32_t used = 0;
    text[0] = '\0';
    for (uint8_t i = 0; i < 4; ++i)
        if (shiftMask & bits[i]) used += formatText(text + used, capacity - used, used ? "+%s" : "%s", names[i]);
}

void formatKeyName(uint16_t word, char* text, uint32_t capacity) {
    const char* name = lookupKeyName(static_cast<uint8_t>(word & 0xFF), static_cast<uint8_t>(word >> 8));
    if (name != nullptr && name[0] != '\0' && name[0] != '<' && name[1] == '\0')
        formatText(text, capacity, "\"%s\"", name);
    else if (name != nullptr && name[0] == '<')
        formatText(text, capacity, "%s", name);
    else
        formatRawKey(text, word);
}

// The warning's words after "Warning on line N: ".
void formatWarning(const CompileWarning& warning, char* text, uint32_t capacity) {
    static char key[40], shifts[40];
    switch (warning.kind) {
    case WarningKind::UntypableKey: {
        formatKeyName(warning.word, key, sizeof(key));
        formatShiftNames(warning.value, shifts, sizeof(shifts));
        uint32_t used = formatText(text, capacity, "the macro key %s cannot be typed with %s held", key, shifts);
        const char* better = nameWithShifts(warning.word, warning.value);
        if (better != nullptr) formatText(text + used, capacity - used, better[0] == '<' ? "; use %s" : "; use \"%s\"", better);
        return;
    }
    case WarningKind::ToggleShifts:
        formatText(text, capacity, "the shift mask %u holds lock or insert bits, which are never held, so the macro never plays",
                   warning.value);
        return;
    case WarningKind::SameKey:
        formatText(text, capacity, "the macro on line %lu has the same key and %s, so this one never plays",
                   static_cast<unsigned long>(warning.number),
                   warning.value ? "shift keys" : "fewer shift keys");
        return;
    case WarningKind::NumberTooLarge:
        if (warning.hugeNumber)
            formatText(text, capacity, "the number after the colon is above 255; %u is used", warning.value);
        else
            formatText(text, capacity, "%lu after the colon is above 255; %u is used",
                       static_cast<unsigned long>(warning.number), warning.value);
        return;
    case WarningKind::EndsInMacro:
        formatText(text, capacity, "the text ends inside this macro, which has no Endmacro line");
        return;
    }
}

}  // namespace

void clearWarnings() { warningCount = 0, warningsDropped = 0, macroKeyCount = 0; }

void addWarning(const CompileWarning& warning) {
    if (warningCount == warningRoom) {
        ++warningsDropped;
        return;
    }
    warnings[warningCount++] = warning;
}

bool findHidingMacro(uint16_t word, uint8_t shiftMask, uint32_t& earlierLine, bool& sameShifts) {
    for (uint16_t i = 0; i < macroKeyCount; ++i) {
        const MacroKey& earlier = macroKeys[i];
        // The engine takes the first macro whose shift keys are all held.
        if (earlier.word == word && (earlier.shiftMask & shiftMask) == earlier.shiftMask) {
            earlierLine = earlier.line;
            sameShifts = earlier.shiftMask == shiftMask;
            return true;
        }
    }
    return false;
}

void rememberMacroKey(uint16_t word, uint8_t shiftMask, uint32_t line) {
    if (macroKeyCount < macroKeyRoom) macroKeys[macroKeyCount++] = MacroKey{line, word, shiftMask};
}

void printWarnings(const char* editorName) {
    static char text[160];
    for (uint16_t i = 0; i < warningCount; ++i) {
        const CompileWarning& warning = warnings[i];
        formatWarning(warning, text, sizeof(text));
        if (editorName != nullptr)
            printMessage("%s:%lu:%u: warning: %s\n", editorName, static_cast<unsigned long>(warning.line),
                         warning.column + 1u, text);
        printMessage("Warning on line %lu: %s.\n", static_cast<unsigned long>(warning.line), text);
    }
    if (warningsDropped > 0) printMessage("%lu more warnings.\n", static_cast<unsigned long>(warningsDropped));
}
