#include "largest_store.h"

namespace {

// Alternating keys never pack into repeats, so every key is one word.
std::string macroOf(const char* key, unsigned events) {
    std::string text = std::string("Macro:") + key + "\n";
    for (unsigned i = 0; i < events; ++i) {
        text += "abcdefghij"[i % 10];
        if (i % 60 == 59) text += '\n';
    }
    return text + "\nEndmacro\n";
}

}  // namespace

std::string largestStoreListing() {
    // 4 * 5 + 2 * (16383 + 16362 + 1 + 1) + 5 = 65519.
    return macroOf("<F1>", 16383) + macroOf("<F2>", 16362) + macroOf("<F3>", 1) + macroOf("<F4>", 1);
}
