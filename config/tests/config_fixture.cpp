/*
 * Sets up a simulated PC and a scratch folder for each test, stands in for DOS, and keeps what the
 * program showed and ran. Keys are queued first; run() then calls the configurator, whose INT 21h
 * calls land in dosService and whose INT 16h calls pass through keyboardHook on their way to the
 * BIOS handler. Each key read adds one Screen to screens, so a key's number is its index there.
 * The remaining functions build program files with a parameter block inside and read back files
 * and screens.
 */
#include "config/tests/config_fixture.h"

#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "config/configurator.h"

namespace configtest {

namespace {

constexpr uint8_t dosVector = 0x21;
constexpr uint8_t keyboardVector = 0x16;
constexpr uint8_t videoVector = 0x10;
// INT 21h 48h counts in 16-byte paragraphs; 60000 / 16 is 3750 with no remainder.
constexpr uint16_t bufferParagraphs = 60000 / 16;
constexpr uint16_t dosNotEnoughMemory = 8;

}  // namespace

std::string Screen::marks(int r, int column, int length, uint8_t normal, uint8_t inverse) const {
    std::string result;
    for (int i = 0; i < length; ++i) {
        const uint8_t a = attribute(r, column + i);
        // Normal is tested first, so a cell reads 'n' when both attributes are equal.
        result += a == normal ? 'n' : a == inverse ? 'i' : '-';
    }
    return result;
}

std::string trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    // Without this return an all-blank text would reach substr with npos and throw.
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::string Screen::question() const { return trimmed(characters[2]); }

Screen captureScreen(host::SimulatedPc& pc) {
    Screen screen;
    for (int r = 0; r < 25; ++r) {
        screen.characters[r] = pc.screenRow(r);
        for (int c = 0; c < 80; ++c) screen.attributes[r] += static_cast<char>(pc.screenAttribute(r, c));
    }
    screen.statusPortReads = pc.portReadCount(0x3DA);
    screen.videoInterrupts = pc.interruptCount(videoVector);
    return screen;
}

std::vector<uint8_t> blockBytes(uint8_t videoMethod, uint8_t normal, uint8_t inverse, uint8_t check, uint8_t extended) {
    // The marker takes 11 bytes, which puts videoMethod at offset 11 and extended at 15.
    return {'$', '$', '$', 'P', 'A', 'R', 'M', 'S', '$', '$', '$', videoMethod, normal, inverse, check, extended};
}

std::vector<uint8_t> shippedBlockBytes() { return blockBytes(0, shippedNormal, shippedInverse, 10, 0); }

std::vector<uint8_t> executableWithBlock(size_t size, size_t offset, const std::vector<uint8_t>& block) {
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i) {
        // The i / 251 term keeps the pattern from simply repeating every 256 bytes. A '$' would
        // fake part of a marker: i = 188 gives 1316, low byte 36, which is '$' and becomes '%'.
        uint8_t value = static_cast<uint8_t>(i * 7 + i / 251);
        bytes[i] = value == '$' ? '%' : value;
    }
    bytes[0] = 'M';
    bytes[1] = 'Z';
    // A block running past the end is cut, not an error: size 2015 with offset 2000 keeps 15 of
    // its 16 bytes.
    for (size_t i = 0; i < block.size() && offset + i < size; ++i) bytes[offset + i] = block[i];
    return bytes;
}

void ConfigTest::SetUp() {
    pc.reset();
    char scratch[] = "/tmp/kvncfg-test-XXXXXX";
    // mkdtemp replaces the X's in place, so scratch must be a writable array.
    ASSERT_NE(mkdtemp(scratch), nullptr);
    folder = scratch;
    char* current = getcwd(nullptr, 0);
    previousDirectory = current;
    free(current);
    ASSERT_EQ(chdir(folder.c_str()), 0);

    pc.setVector(dosVector, pc.addNativeHandler([this](platform::Registers& r) { dosService(r); }));
    // Read before the vector is replaced; afterwards it would name the hook, which would then call
    // itself.
    biosKeyboard = pc.vector(keyboardVector);
    pc.setVector(keyboardVector, pc.addNativeHandler([this](platform::Registers& r) { keyboardHook(r); }));
    // Word 2Ch of the PSP holds the segment of the environment.
    pc.writeWord(pspSegment, 0x2C, environmentSegment);
    setEnvironment({"PATH=C:\\", "COMSPEC=C:\\COMMAND.COM", "PROMPT=$p$g"});
}

void ConfigTest::TearDown() {
    // SetUp can stop at a failed assertion, so both members may still be empty here. The folder is
    // left before it is removed.
    if (!previousDirectory.empty()) {
        EXPECT_EQ(chdir(previousDirectory.c_str()), 0);
    }
    if (!folder.empty()) {
        const std::string command = "rm -rf '" + folder + "'";
        EXPECT_EQ(system(command.c_str()), 0);
    }
}

void ConfigTest::setEnvironment(const std::vector<std::string>& strings) {
    uint16_t at = 0;
    for (const std::string& text : strings) {
        for (char c : text) pc.writeByte(environmentSegment, at++, static_cast<uint8_t>(c));
        pc.writeByte(environmentSegment, at++, 0);
    }
    // One zero ends the last string, the next ends the list. The second one here gives an empty
    // list its two zeros as well.
    pc.writeByte(environmentSegment, at++, 0);
    pc.writeByte(environmentSegment, at, 0);
}

int ConfigTest::run(const std::vector<std::string>& arguments) {
    std::vector<std::string> words = {"kvncfg"};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // argv points into words, so words must not grow or change after this loop.
    for (std::string& word : words) argv.push_back(&word[0]);
    argv.push_back(nullptr);
    videoCallsAtStart = pc.interruptCount(videoVector);
    return runConfigurator(static_cast<int>(words.size()), argv.data());
}

void ConfigTest::down(int times) {
    for (int i = 0; i < times; ++i) pc.tapKey(Key::Down);
}

void ConfigTest::up(int times) {
    for (int i = 0; i < times; ++i) pc.tapKey(Key::Up);
}

void ConfigTest::enters(int times) {
    for (int i = 0; i < times; ++i) enter();
}

void ConfigTest::writeFile(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::ofstream file(path(name), std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<uint8_t> ConfigTest::readFile(const std::string& name) const {
    // A missing file gives an empty vector, just like an empty file; fileExists tells them apart.
    std::ifstream file(path(name), std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

bool ConfigTest::fileExists(const std::string& name) const { return access(path(name).c_str(), F_OK) == 0; }

const Screen& ConfigTest::screenAtKey(size_t index) const {
    // Static because a reference to it is returned.
    static const Screen none;
    if (index >= screens.size()) {
        ADD_FAILURE() << "the program took only " << screens.size() << " keys, not key " << index;
        return none;
    }
    return screens[index];
}

std::string ConfigTest::farString(uint16_t segment, uint16_t offset) const {
    std::string text;
    for (uint16_t at = offset; pc.readByte(segment, at) != 0; ++at) text += static_cast<char>(pc.readByte(segment, at));
    return text;
}

void ConfigTest::dosService(platform::Registers& r) {
    // Carry clear means success to the caller; the failing cases set it again.
    r.flags &= static_cast<uint16_t>(~platform::carryFlag);
    switch (platform::highByte(r.ax)) {
    case 0x48:
        ++allocations;
        if (refuseAllocation || r.bx != bufferParagraphs) {
            // Only the 60000-byte block is expected.
            r.flags |= platform::carryFlag;
            r.ax = dosNotEnoughMemory;
            // On failure DOS reports in BX the largest block available, in paragraphs.
            r.bx = 0x100;
        } else {
            r.ax = bufferSegment;
        }
        return;
    case 0x62:
        r.bx = pspSegment;
        return;
    case 0x4B: {
        EXPECT_EQ(platform::lowByte(r.ax), 0) << "only load and run";
        ProgramRun run;
        run.program = farString(r.ds, r.dx);
        // ES:BX points to the EXEC parameter block: environment segment, then far pointers to the
        // command tail at 2 and to the two FCBs at 6 and 10.
        const uint16_t tailOffset = pc.readWord(r.es, static_cast<uint16_t>(r.bx + 2));
        const uint16_t tailSegment = pc.readWord(r.es, static_cast<uint16_t>(r.bx + 4));
        // The length byte leaves out the closing CR, which is therefore expected at tailOffset + 1
        // + length.
        const uint8_t length = pc.readByte(tailSegment, tailOffset);
        for (uint8_t i = 0; i < length; ++i) run.commandTail += static_cast<char>(pc.readByte(tailSegment, static_cast<uint16_t>(tailOffset + 1 + i)));
        EXPECT_EQ(pc.readByte(tailSegment, static_cast<uint16_t>(tailOffset + 1 + length)), '\r');
        EXPECT_EQ(pc.readWord(r.es, r.bx), 0) << "a copy of the environment";
        EXPECT_EQ(pc.readWord(r.es, static_cast<uint16_t>(r.bx + 6)), 0x5C);
        EXPECT_EQ(pc.readWord(r.es, static_cast<uint16_t>(r.bx + 8)), pspSegment);
        EXPECT_EQ(pc.readWord(r.es, static_cast<uint16_t>(r.bx + 10)), 0x6C);
        EXPECT_EQ(pc.readWord(r.es, static_cast<uint16_t>(r.bx + 12)), pspSegment);
        run.videoMode = pc.videoMode();
        run.videoCallsBefore = pc.interruptCount(videoVector) - videoCallsAtStart;
        programsRun.push_back(run);
        return;
    }
    default:
        ADD_FAILURE() << "unexpected DOS call AX=" << std::hex << r.ax;
        r.flags |= platform::carryFlag;
        return;
    }
}

void ConfigTest::keyboardHook(platform::Registers& r) {
    const uint8_t function = platform::highByte(r.ax);
    // Only the two calls that take a key are captured; status checks go straight to the BIOS, or
    // the key numbers would drift.
    if (function == 0x00 || function == 0x10) {
        // Taken before push_back, so the first key is 0. A test that clears screens starts the
        // numbering again, and actions already registered can then run a second time.
        const size_t index = screens.size();
        screens.push_back(captureScreen(pc));
        auto action = keyActions.find(index);
        // Runs after the capture and before the key is read: the action can change files or the PC
        // without altering the recorded screen.
        if (action != keyActions.end()) action->second();
    }
    pc.callVector(biosKeyboard, r);
}

}  // namespace configtest
