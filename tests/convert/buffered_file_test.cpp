// The buffered file layer against plain models of what it must do, on
// files whose line ends, carriage returns, Ctrl-Z marks and words fall on
// and around the edges of its buffer.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "convert/buffered_file.h"
#include "converter_run.h"

namespace {

struct ReadLine {
    TextLine outcome;
    std::string text;
    bool operator==(const ReadLine& other) const { return outcome == other.outcome && text == other.text; }
};

void PrintTo(const ReadLine& line, std::ostream* out) {
    *out << static_cast<int>(line.outcome) << " \"" << line.text << "\"";
}

// A DOS text file line by line, byte at a time, as the compiler reads it:
// the model the block scan must agree with. Stops after a too-long line.
std::vector<ReadLine> modelLines(const std::string& bytes, uint16_t capacity) {
    std::vector<ReadLine> lines;
    size_t at = 0;
    for (;;) {
        std::string text;
        bool any = false;
        TextLine outcome = TextLine::EndOfText;
        while (at < bytes.size() && bytes[at] != '\x1A') {
            char c = bytes[at++];
            any = true;
            if (c == '\n') break;
            if (c == '\r') continue;
            if (text.size() == capacity) {
                outcome = TextLine::TooLong;
                break;
            }
            text += c;
        }
        if (outcome != TextLine::TooLong) outcome = any ? TextLine::Line : TextLine::EndOfText;
        if (at < bytes.size() && bytes[at] == '\x1A') at = bytes.size();
        lines.push_back({outcome, outcome == TextLine::Line ? text : ""});
        if (outcome != TextLine::Line) return lines;
    }
}

std::vector<ReadLine> layerLines(const ScratchFolder& folder, const std::string& bytes, uint16_t capacity) {
    folder.write("in.txt", bytes);
    static InputFile file;
    EXPECT_TRUE(openInput(file, (folder.path() + "/in.txt").c_str()));
    std::vector<ReadLine> lines;
    std::vector<char> line(capacity + 1u);
    for (;;) {
        uint16_t length = 0xFFFF;
        TextLine outcome = readTextLine(file, line.data(), capacity, length);
        lines.push_back({outcome, outcome == TextLine::Line ? std::string(line.data(), length) : ""});
        if (outcome != TextLine::Line) break;
    }
    closeInput(file);
    return lines;
}

TEST(ReadTextLine, AgreesWithAByteAtATimeReadAroundTheBufferEdges) {
    ScratchFolder folder;
    std::vector<std::string> texts;
    // One special byte at each position around the first two buffer ends.
    for (const char* special : {"\n", "\r", "\r\n", "\x1A", "\n\x1A"}) {
        for (uint32_t edge : {uint32_t{fileBufferBytes}, 2u * fileBufferBytes}) {
            for (uint32_t at = edge - 2; at <= edge + 1; ++at) {
                std::string text(at, 'a');
                for (uint32_t i = 37; i < at; i += 41) text[i] = '\n';
                texts.push_back(text + special + "tail\nlast");
            }
        }
    }
    texts.push_back("");
    texts.push_back("\r");
    texts.push_back("\x1A" "behind the mark");
    texts.push_back("no line feed at the end");
    std::mt19937 random(16);
    // Mostly letters, now and then a line end, a carriage return or a mark.
    const char specials[] = "\r\n\n\n\r\x1A";
    for (int i = 0; i < 40; ++i) {
        std::string text(random() % (3 * fileBufferBytes), 'a');
        for (char& c : text)
            if (random() % 8 == 0) c = specials[random() % (sizeof(specials) - 1)];
        texts.push_back(text);
    }
    for (const std::string& text : texts) {
        for (uint16_t capacity : {uint16_t{3}, uint16_t{1023}}) {
            SCOPED_TRACE(testing::Message() << text.size() << " bytes, capacity " << capacity);
            EXPECT_EQ(layerLines(folder, text, capacity), modelLines(text, capacity));
        }
    }
}

TEST(BufferedFile, WordsAndBlocksCrossTheBufferEdge) {
    ScratchFolder folder;
    std::string bytes;
    for (uint32_t i = 0; i < 3 * fileBufferBytes + 7; ++i) bytes += static_cast<char>(i * 7 + i / 256);
    folder.write("in.bin", bytes);
    static InputFile file;
    ASSERT_TRUE(openInput(file, (folder.path() + "/in.bin").c_str()));
    // An odd start puts a word across each buffer end.
    std::string read(1, static_cast<char>(readByte(file)));
    uint16_t word;
    while (read.size() < 2u * fileBufferBytes + 1 && readWord(file, word)) {
        read += static_cast<char>(word & 0xFF);
        read += static_cast<char>(word >> 8);
    }
    std::string rest(bytes.size(), '\0');
    rest.resize(readBytes(file, &rest[0], static_cast<uint32_t>(rest.size())));
    read += rest;
    EXPECT_TRUE(read == bytes) << "read " << read.size() << " of " << bytes.size();
    EXPECT_FALSE(readWord(file, word));
    EXPECT_EQ(readByte(file), -1);
    closeInput(file);

    static OutputFile out;
    ASSERT_TRUE(createOutput(out, (folder.path() + "/out.bin").c_str()));
    uint32_t at = 0;
    for (uint32_t piece : {1u, uint32_t{fileBufferBytes} - 2, 5u, 2u * fileBufferBytes + 3}) {
        writeBytes(out, bytes.data() + at, piece);
        at += piece;
    }
    while (at < bytes.size()) writeByte(out, static_cast<uint8_t>(bytes[at++]));
    ASSERT_TRUE(closeOutput(out));
    EXPECT_TRUE(folder.read("out.bin") == bytes);
}

}  // namespace
