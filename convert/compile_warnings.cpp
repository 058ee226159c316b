/*
 * Judges which compiled lines deserve a warning and words it for the console, in two passes over
 * the same text that share warningState. After startNotingWarnings, addWarning only sets a flag,
 * and macro keys leave single bits in a small hash. After startPrintingWarnings, the same calls
 * print each warning and keep the keys in a table in the caller's memory. For each macro,
 * findHidingMacro must come before rememberMacroKey, since a macro already remembered would be
 * found to hide itself.
 */
#include "convert/compile_warnings.h"

#include "common/key_names.h"
#include "common/text_format.h"
#include "convert/console_messages.h"
#include "convert/key_sections.h"
#include "convert/near_miss_lines.h"
#include "convert/raw_key.h"

namespace {

struct MacroKey {
    uint32_t line;
    uint16_t word;
    uint8_t shiftMask;
};

constexpr uint16_t keyHashBits = 512;  // a hit only costs the second reading

struct WarningState {
    bool printing;
    bool noted;
    // This pointer and macroKeys below are borrowed: both must stay valid, and the table's memory
    // unused by others, until the last warning is printed.
    const char* editorName;
    MacroKey* macroKeys;
    uint32_t macroKeyRoom;
    uint32_t macroKeyCount;
    uint8_t keyHash[keyHashBits / 8];  // while noting: which key words were seen
};

WarningState warningState;

// Takes 9 bits from the middle of the product. Key word 1 gives 40503 >> 5 = 1265, and 1265 % 512
// = 241, which is bit 1 of byte 30 in keyHash.
uint16_t keyHashBit(uint16_t word) { return static_cast<uint16_t>((word * 40503u) >> 5) % keyHashBits; }

// "Ctrl", "Alt+Left Shift": the shift keys of a mask, strongest first.
void formatShiftNames(uint8_t shiftMask, char* text, uint32_t capacity) {
    // names and bits run in parallel. Mask 9 is 8 + 1 and gives "Alt+Right Shift"; mask 0 gives an
    // empty text, and bits above 8 are passed over. All four names together take 31 characters,
    // within the 40 that formatWarning provides.
    static const char* const names[] = {"Alt", "Ctrl", "Left Shift", "Right Shift"};
    static const uint8_t bits[] = {8, 4, 2, 1};
    uint32_t used = 0;
    text[0] = '\0';
    for (uint8_t i = 0; i < 4; ++i)
        if (shiftMask & bits[i]) used += formatText(text + used, capacity - used, used ? "+%s" : "%s", names[i]);
}

void formatKeyName(uint16_t word, char* text, uint32_t capacity) {
    // A name of one character is put in quotes and a name such as <Enter> stands as it is; a key
    // with no name, or with one of another form, is shown as a raw key.
    const char* name = keyboardName(word);
    if (name != nullptr && name[0] != '\0' && name[0] != '<' && name[1] == '\0')
        formatText(text, capacity, "\"%s\"", name);
    else if (name != nullptr && name[0] == '<')
        formatText(text, capacity, "%s", name);
    else
        formatRawKey(text, word);
}

// Why a line that looks like a macro or end line is not one; each fits an
// 80-column line with its "Warning on line N: " and what follows it.
const char* nearMissReason(NearMiss miss) {
    switch (miss) {
    case NearMiss::IndentedMacroLine: return "blanks before \"Macro:\"";
    case NearMiss::IndentedEndLine: return "blanks before \"Endmacro\"";
    case NearMiss::MacroWithoutColon: return "\"Macro\" without its colon";
    case NearMiss::MisspeltMacro: return "the keyword is spelt \"Macro:\"";
    case NearMiss::MisspeltEndLine: return "the keyword is spelt \"Endmacro\"";
    case NearMiss::None: break;
    }
    return "";
}

// The warning's words after "Warning on line N: ".
void formatWarning(const CompileWarning& warning, char* text, uint32_t capacity) {
    // The 3 extra bytes are for two quotes and the closing zero.
    char key[longestKeyName + 3], shifts[40];
    switch (warning.kind) {
    case WarningKind::UntypableKey: {
        formatKeyName(warning.word, key, sizeof(key));
        formatShiftNames(warning.value, shifts, sizeof(shifts));
        uint32_t used = formatText(text, capacity, "the macro key %s cannot be typed with %s held", key, shifts);
        // The key word that the same key gives with these shift keys held, if it has a name;
        // without one the warning ends after its first half.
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
        // number cannot hold what was written, so the message leaves it out. Otherwise a written
        // 300 is shown beside the 44 that its low 8 bits leave.
        if (warning.hugeNumber)
            formatText(text, capacity, "the number after the colon is above 255; %u is used", warning.value);
        else
            formatText(text, capacity, "%lu after the colon is above 255; %u is used",
                       static_cast<unsigned long>(warning.number), warning.value);
        return;
    case WarningKind::EndsInMacro:
        formatText(text, capacity, "the text ends inside this macro, which has no Endmacro line");
        return;
    case WarningKind::NearMissLine:
    {
        NearMiss miss = static_cast<NearMiss>(warning.value);
        bool endLine = miss == NearMiss::IndentedEndLine || miss == NearMiss::MisspeltEndLine;
        formatText(text, capacity, "%s: this line %s no macro", nearMissReason(miss), endLine ? "ends" : "starts");
    }
        return;
    case WarningKind::NoMacro:
        formatText(text, capacity, "the text holds no macro line, so the macro file holds no macro");
        return;
    case WarningKind::LittleRoom:
        formatText(text, capacity, "the engine keeps only %lu bytes for recording beside these macros, not 512",
                   static_cast<unsigned long>(warning.number));
        return;
    }
}

}  // namespace

void startNotingWarnings() {
    // Clears the hash and the noted flag and turns printing off, so nothing from an earlier text
    // remains.
    warningState = WarningState{};
}

bool warningsNoted() { return warningState.noted; }

void startPrintingWarnings(void* room, uint32_t roomBytes, const char* editorName) {
    warningState.printing = true;
    warningState.editorName = editorName;
    warningState.macroKeys = static_cast<MacroKey*>(room);
    // Rounded down to whole entries: at 8 bytes each, 1024 bytes hold 128 keys. The noted flag and
    // the hash are left alone, as printing does not read them.
    warningState.macroKeyRoom = roomBytes / sizeof(MacroKey);
    warningState.macroKeyCount = 0;
}

void addWarning(const CompileWarning& warning) {
    // Set before the printing test, because during the first pass this flag is the only trace a
    // warning leaves.
    warningState.noted = true;
    if (!warningState.printing) return;
    static char text[160];  // static: this runs deep in the compile, on a 1 KiB stack
    formatWarning(warning, text, sizeof(text));
    if (warningState.editorName != nullptr)
        printProblem("%s:%lu:%u: warning: %s\n", warningState.editorName,
                     static_cast<unsigned long>(warning.line == 0 ? 1 : warning.line),
                     warning.column + 1u, text);
    // A warning about the whole text has no line of its own.
    if (warning.line == 0)
        printProblem("Warning: %s.\n", text);
    else
        printProblem("Warning on line %lu: %s.\n", static_cast<unsigned long>(warning.line), text);
}

bool findHidingMacro(uint16_t word, uint8_t shiftMask, uint32_t& earlierLine, bool& sameShifts) {
    // earlierLine and sameShifts are not set here, so a caller must not use them while noting.
    // Shift masks are ignored and two keys may share a bit, but a repeated key is never missed.
    if (!warningState.printing) {
        uint16_t bit = keyHashBit(word);
        return (warningState.keyHash[bit / 8] >> (bit % 8)) & 1;
    }
    // Entries stand in the order of the text, so the first match is the macro that plays. An
    // earlier mask 4 (Ctrl) hides a later 12 (Alt+Ctrl), since 4 & 12 is 4; an earlier 12 does not
    // hide a later 4.
    for (uint32_t i = 0; i < warningState.macroKeyCount; ++i) {
        const MacroKey& earlier = warningState.macroKeys[i];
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
    if (!warningState.printing) {
        uint16_t bit = keyHashBit(word);
        warningState.keyHash[bit / 8] |= static_cast<uint8_t>(1u << (bit % 8));
        return;
    }
    // Once the table is full, further keys are left out rather than written past the caller's
    // memory, and later macros are not compared with them.
    if (warningState.macroKeyCount < warningState.macroKeyRoom)
        warningState.macroKeys[warningState.macroKeyCount++] = MacroKey{line, word, shiftMask};
}
