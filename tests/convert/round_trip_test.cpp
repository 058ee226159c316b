// Listings compile, list and compile again to the same bytes; the samples
// list exactly as their golden listings say.
#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <sstream>

#include "common/key_names.h"
#include "common/text.h"
#include "converter_run.h"

namespace {

// Every check goes through expectRoundTrip, which works on macro text and compares the results of
// two passes. It is fed the sample and corpus files, found by filesIn and read here, and texts
// that randomListing builds from the key name table. Only the files from the source tree are also
// held against golden listings. The listings are made without -R, so listsBackAsItself first drops
// the keys whose plain names would not survive.
std::string readSource(const std::string& relative) {
    std::ifstream file(std::string(KEYVANE_SOURCE_DIR) + "/" + relative, std::ios::binary);
    std::stringstream content;
    content << file.rdbuf();
    return content.str();
}

// Returns paths relative to the source root, ready for readSource. They are sorted because readdir
// promises no order.
std::vector<std::string> filesIn(const std::string& relative, const std::string& suffix) {
    std::vector<std::string> names;
    DIR* folder = opendir((std::string(KEYVANE_SOURCE_DIR) + "/" + relative).c_str());
    // A folder that cannot be opened ends the loop at once and gives an empty list, not an error.
    while (dirent* entry = folder ? readdir(folder) : nullptr) {
        std::string name = entry->d_name;
        if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
            names.push_back(relative + "/" + name);
    }
    if (folder) closedir(folder);
    std::sort(names.begin(), names.end());
    return names;
}

// Each kept line gets a newline, even a last one that had none, so both sides of a comparison are
// evened out alike.
std::string withoutWarningLines(const std::string& output) {
    std::istringstream lines(output);
    std::string kept, line;
    while (std::getline(lines, line))
        if (line.rfind("Warning on line ", 0) != 0) kept += line + "\n";
    return kept;
}

// Compiles text, lists it, compiles the listing: both macro files must be
// identical and the second listing equal to the first.
void expectRoundTrip(const std::string& text, std::string* listingOut = nullptr) {
    ScratchFolder folder;
    folder.write("source.txt", text);
    ProgramRun first = folder.txt2kvn({"source.txt", "first.kvn"});
    // ASSERT leaves only this function, so a caller's loop goes on with its next text. It also
    // needs a void function, which is why the listing goes out through a pointer.
    ASSERT_EQ(first.exitCode, 0) << first.output;
    ASSERT_EQ(folder.kvn2txt({"first.kvn", "first.lst"}).exitCode, 0);
    ProgramRun second = folder.txt2kvn({"first.lst", "second.kvn"});
    ASSERT_EQ(second.exitCode, 0) << second.output;
    // Warnings name lines, which differ between the text and its listing;
    // the memory line and how many warnings there are do not.
    EXPECT_EQ(withoutWarningLines(second.output), withoutWarningLines(first.output));
    EXPECT_EQ(std::count(second.output.begin(), second.output.end(), '\n'),
              std::count(first.output.begin(), first.output.end(), '\n'));
    EXPECT_EQ(folder.read("second.kvn"), folder.read("first.kvn"));
    ASSERT_EQ(folder.kvn2txt({"second.kvn", "second.lst"}).exitCode, 0);
    EXPECT_EQ(folder.read("second.lst"), folder.read("first.lst"));
    // Not reached after a failed ASSERT; the caller's string then keeps what it held.
    if (listingOut) *listingOut = folder.read("first.lst");
}

TEST(RoundTrip, SamplesAndCorpusKeepTheirBytes) {
    std::vector<std::string> files = filesIn("samples", ".txt");
    std::vector<std::string> corpus = filesIn("tests/corpus", ".txt");
    files.insert(files.end(), corpus.begin(), corpus.end());
    // Without a minimum, a missing folder would leave the loop empty and the test would pass
    // unchecked.
    ASSERT_GE(files.size(), 4u);
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        std::string listing;
        expectRoundTrip(readSource(file), &listing);
        // Only the file name is kept, so samples and tests/corpus share one golden folder and must
        // not use the same name twice.
        std::string golden = "tests/golden/" + file.substr(file.rfind('/') + 1);
        EXPECT_EQ(listing, readSource(golden)) << "golden " << golden;
    }
}

// Names that list back as something else: bare application names, the "<"
// key, and the control characters that end or break a line.
bool listsBackAsItself(const KeyNameRow& row) {
    if (row.name[0] != '<' && textLength(row.name) > 1) return false;
    // Scan codes from F9 up mark events such as delays and match screens, not keys.
    if (row.scanCode >= 0xF9) return false;  // keywords are generated on their own
    if (row.name[0] == '<' && row.name[1] == '\0') return false;
    if (row.scanCode == 0 && (row.character == '\n' || row.character == '\r' || row.character == 0x1A)) return false;
    // Some name must be found for the pair, though it need not be this row's own.
    return lookupKeyName(row.character, row.scanCode) != nullptr;
}

std::string randomListing(unsigned seed) {
    std::mt19937 random(seed);
    // Must not end up empty, because key() takes a random number modulo its size.
    std::vector<const KeyNameRow*> keys;
    for (uint16_t i = 0; i < keyNameRowCount; ++i)
        if (listsBackAsItself(KeyNameTable[i])) keys.push_back(&KeyNameTable[i]);
    auto pick = [&](unsigned n) { return static_cast<unsigned>(random() % n); };
    auto key = [&]() {
        std::string name = keys[pick(keys.size())]->name;
        return name == "<" ? std::string("<<") : name;
    };
    // Stands before the first macro. It need not return in the listing, since the source text
    // itself is never compared.
    std::string text = "generated " + std::to_string(seed) + "\n";
    for (unsigned macro = 0, macros = 1 + pick(6); macro < macros; ++macro) {
        text += "Macro:" + std::string(pick(2) ? "<Alt>" : "") + std::string(pick(2) ? "<Left Shift>" : "") +
                "<F" + std::to_string(1 + pick(12)) + ">\n";
        size_t lineStart = text.size();
        for (unsigned item = 0, items = pick(120); item < items; ++item) {
            // Tested before an item is added, so a line can still grow past 600: one at exactly
            // 600 that draws 300 q's ends at 900.
            if (text.size() - lineStart > 600) {
                text += "\n";
                lineStart = text.size();
            }
            switch (pick(12)) {
            case 0: text += "<Delay:" + std::to_string(pick(256)) + ">"; break;
            case 1: text += "<Delay All:" + std::to_string(pick(256)) + ">"; break;
            case 2: text += "<Pause>"; break;
            case 3: text += "<Pause Until:2>" + key() + key(); break;
            case 4: text += "<Print Screen>"; break;
            case 5: text += std::vector<std::string>{"<Alt>", "<Ctrl>", "<Shift Clear>", "<Left Shift><Right Shift>"}[pick(4)]; break;
            case 6: {
                std::string match;
                // Capital letters only, so the text holds no '>' that could close the form early.
                for (unsigned i = 0, n = 1 + pick(20); i < n; ++i) match += static_cast<char>('A' + pick(26));
                text += "<Match Screen:" + std::to_string(1 + pick(100)) + "," + std::to_string(1 + pick(80)) + "," +
                        match + ">";
                break;
            }
            // Up to 300 equal keys, more than the 255 that the one-byte count of a repeat word can
            // hold, so long runs need more than one.
            case 7: text += std::string(1 + pick(300), 'q'); break;
            case 8:
                text += "\n";
                lineStart = text.size();
                break;
            // Draws 9 to 11 land here, so about a quarter of the items are single keys.
            default: text += key(); break;
            }
        }
        // The leading newline puts Endmacro on a line of its own whatever the last item was, at
        // the price of an empty line when there was none.
        text += "\nEndmacro\n";
    }
    return text;
}

TEST(RoundTrip, GeneratedListingsKeepTheirBytes) {
    for (unsigned seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        expectRoundTrip(randomListing(seed));
    }
}

}  // namespace
