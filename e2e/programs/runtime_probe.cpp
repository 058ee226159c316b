// PROBE.EXE: exercises the DOS runtime through the platform seam, for the
// end-to-end tests of the runtime itself. Each command prints one line per
// check ("ok NAME" or "FAIL NAME"), so a failing check names itself.
//   PROBE ARGS any words     prints argc and each argument in brackets
//   PROBE FILES              file calls: create, write, seek, read, rename,
//                            sameFile, remove, all on PROBE.DAT
//   PROBE FAR                far memory: video memory and the BIOS data area
//   PROBE MEMORY             start-up: BSS zeroed, constructors run, the
//                            stack inside the image, the block shrunk
//   PROBE MACHINE            software interrupts, vectors, ports, idle wait
//   PROBE KEYS               writes KEYS.RDY, then the BIOS key word of every
//                            key typed (INT 16h 10h) until Esc, one per line
//   PROBE TAIL any words     prints its command tail as DOS gave it and its
//                            two FCBs' drive, name and extension
//   PROBE WIDE               ends (exit code 0) with the upper half of ESP
//                            and the direction flag set, as a 386 program may
//   PROBE EXIT n             ends with exit code n
#include "platform/console.h"
#include "platform/file_io.h"
#include "platform/machine.h"
#include "platform/transient.h"

#include <stdint.h>
#include <string.h>

namespace {

// Larger than one DOS transfer piece, so that reads and writes are split.
constexpr uint32_t bigFileSize = 36000;
uint8_t buffer[bigFileSize];
bool failed = false;

// Laid out by platform/dos/link.ld.
extern "C" const char __stack_bottom[];
extern "C" const char __stack_top[];
extern "C" const char __memory_end[];
extern "C" const char __resident_end[];

// A static constructor that start-up must run.
struct ConstructorMark {
    ConstructorMark() : value(0x4B56) {}
    volatile uint16_t value;
};
ConstructorMark constructorMark;

void print(const char* text) { platform::writeConsoleText(text); }

void printNumber(uint32_t value) {
    char digits[11];
    int at = 10;
    digits[at] = 0;
    do {
        digits[--at] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    print(&digits[at]);
}

void check(const char* name, bool passed) {
    print(passed ? "ok " : "FAIL ");
    print(name);
    print("\n");
    if (!passed) failed = true;
}

// The file the FILES command writes: a pattern, two bytes overwritten
// after a seek (line feeds, which a text-mode write would have changed),
// and two more patched after opening it again for writing, which must not
// cut it short.
constexpr uint32_t overwriteAt = 100;
constexpr uint32_t patchAt = 20000;
uint8_t patternByte(uint32_t i) { return static_cast<uint8_t>(i * 7 + (i >> 8)); }
uint8_t expectedByte(uint32_t i) {
    if (i == overwriteAt || i == overwriteAt + 1) return '\n';
    if (i == patchAt) return 'K';
    if (i == patchAt + 1) return 'V';
    return patternByte(i);
}

bool sameText(const char* a, const char* b) { return strlen(a) == strlen(b) && memcmp(a, b, strlen(a)) == 0; }

int listArguments(int argc, char** argv) {
    print("argc=");
    printNumber(static_cast<uint32_t>(argc));
    print("\n");
    for (int i = 1; i < argc; ++i) {
        print("[");
        print(argv[i]);
        print("]\n");
    }
    check("argv0", strlen(argv[0]) > 0);
    check("argv end", argv[argc] == nullptr);
    return 0;
}

int exerciseFiles() {
    using namespace platform;
    for (uint32_t i = 0; i < bigFileSize; ++i) buffer[i] = patternByte(i);

    FileHandle out = createFile("PROBE.DAT");
    check("create", out != invalidFile);
    check("write", writeFile(out, buffer, bigFileSize) == static_cast<int32_t>(bigFileSize));
    check("write nothing", writeFile(out, buffer, 0) == 0);
    check("seek back", seekFile(out, overwriteAt));
    check("overwrite", writeFile(out, "\n\n", 2) == 2);
    check("close", closeFile(out));

    FileHandle patch = openFileForWriting("PROBE.DAT");
    check("open for writing", patch != invalidFile);
    check("patch", seekFile(patch, patchAt) && writeFile(patch, "KV", 2) == 2 && closeFile(patch));
    check("open for writing creates nothing", openFileForWriting("NOSUCH.DAT") == invalidFile && openFile("NOSUCH.DAT") == invalidFile);

    memset(buffer, 0, bigFileSize);
    FileHandle in = openFile("PROBE.DAT");
    check("open", in != invalidFile);
    check("read all", readFile(in, buffer, bigFileSize) == static_cast<int32_t>(bigFileSize));
    bool kept = true;
    for (uint32_t i = 0; i < bigFileSize; ++i) kept = kept && buffer[i] == expectedByte(i);
    check("bytes kept", kept);
    check("read at end", readFile(in, buffer, 10) == 0);
    check("seek", seekFile(in, 12345));
    check("read after seek", readFile(in, buffer, 2) == 2 && buffer[0] == patternByte(12345) && buffer[1] == patternByte(12346));
    check("close input", closeFile(in));

    check("missing file", openFile("NOSUCH.DAT") == invalidFile);
    check("same file", sameFile("PROBE.DAT", "probe.dat"));
    check("same file by path", sameFile("PROBE.DAT", ".\\PROBE.DAT"));
    check("same missing file", !sameFile("NOSUCH.DAT", "nosuch.dat"));

    FileHandle other = createFile("OTHER.DAT");
    check("create other", other != invalidFile && closeFile(other));
    check("different files", !sameFile("PROBE.DAT", "OTHER.DAT"));
    check("rename onto existing", !renameFile("PROBE.DAT", "OTHER.DAT"));
    check("remove other", removeFile("OTHER.DAT"));
    check("rename", renameFile("PROBE.DAT", "RENAMED.DAT"));
    check("old name gone", openFile("PROBE.DAT") == invalidFile);
    check("remove", removeFile("RENAMED.DAT"));
    check("remove again", !removeFile("RENAMED.DAT"));
    check("create in missing folder", createFile("NOWHERE\\X.DAT") == invalidFile);
    return failed ? 1 : 0;
}

int exerciseFarMemory() {
    using namespace platform;
    constexpr uint16_t colourText = 0xB800;
    constexpr uint16_t biosData = 0x0040;
    constexpr uint16_t screenColumns = 0x4A;  // word: columns of the current mode
    constexpr uint16_t lastCell = 24 * 160 + 79 * 2;

    uint16_t saved = readFarWord(colourText, lastCell);
    writeFarWord(colourText, lastCell, 0x1E21);
    check("far word", readFarWord(colourText, lastCell) == 0x1E21);
    writeFarByte(colourText, lastCell, '?');
    check("far byte", readFarByte(colourText, lastCell) == '?' && readFarByte(colourText, lastCell + 1) == 0x1E);
    const char text[] = "FAR";
    copyToFar(colourText, lastCell - 6, text, 3);
    char back[4] = {};
    copyFromFar(back, colourText, lastCell - 6, 3);
    check("far copy", sameText(back, "FAR"));
    writeFarWord(colourText, lastCell, saved);
    check("bios columns", readFarWord(biosData, screenColumns) == 80);
    check("data segment", dataSegment() != 0 && nearOffset(text) == reinterpret_cast<uintptr_t>(text));

    return failed ? 1 : 0;
}

// Linked behind the stack, loaded right behind the data: start.S moves them
// up before anything runs.
TRANSIENT_CONST const char transientText[] = "start-up part";
TRANSIENT_BSS uint8_t transientZeros[64];
TRANSIENT_CODE __attribute__((noinline)) uint16_t transientSum(const char* text) {
    uint16_t sum = 0;
    while (*text) sum = static_cast<uint16_t>(sum * 31 + static_cast<uint8_t>(*text++));
    return sum;
}

int exerciseStartUp() {
    using namespace platform;
    // Run after FILES, whose buffer filled this same BSS with a pattern.
    bool zero = true;
    for (uint32_t i = 0; i < bigFileSize; ++i) zero = zero && buffer[i] == 0;
    check("bss zeroed", zero);
    check("constructors", constructorMark.value == 0x4B56);

    volatile uint8_t onTheStack = 0;
    uint16_t stack = nearOffset(const_cast<uint8_t*>(&onTheStack));
    check("stack inside the image", stack >= nearOffset(__stack_bottom) && stack < nearOffset(__stack_top));

    // The memory control block sits in the paragraph below the PSP; its
    // word at offset 3 is the block's size in paragraphs.
    constexpr uint16_t mcbSizeOffset = 3;
    uint16_t blockParagraphs = readFarWord(static_cast<uint16_t>(dataSegment() - 1), mcbSizeOffset);
    uint16_t neededParagraphs = static_cast<uint16_t>((nearOffset(__memory_end) + 15) / 16);
    check("block shrunk to the end of the image", blockParagraphs == neededParagraphs);

    check("start-up part linked behind the stack", nearOffset(transientText) >= nearOffset(__resident_end) &&
                                                       nearOffset(reinterpret_cast<const void*>(transientSum)) >=
                                                           nearOffset(__resident_end));
    check("start-up part moved into place", sameText(transientText, "start-up part") &&
                                                transientSum(transientText) == transientSum("start-up part"));
    bool transientZero = true;
    for (uint8_t byte : transientZeros) transientZero = transientZero && byte == 0;
    check("start-up bss zeroed", transientZero);
    return failed ? 1 : 0;
}

int exerciseMachine() {
    using namespace platform;
    constexpr uint8_t dosInterrupt = 0x21;
    constexpr uint8_t videoInterrupt = 0x10;
    constexpr uint8_t userVector = 0x66;  // one of the vectors left to programs
    constexpr uint16_t biosData = 0x0040;
    constexpr uint16_t timerTicks = 0x6C;
    constexpr uint16_t picMaskPort = 0x21;

    Registers version{};
    version.ax = 0x3000;
    callInterrupt(dosInterrupt, version);
    check("dos version", lowByte(version.ax) >= 3);

    static const char missing[] = "NOSUCH.DAT";
    Registers open{};
    open.ax = 0x3D00;
    open.dx = nearOffset(missing);
    open.ds = open.es = dataSegment();
    callInterrupt(dosInterrupt, open);
    check("carry and error code come back", (open.flags & carryFlag) != 0 && open.ax == 2);
    check("segments come back", open.ds == dataSegment() && open.es == dataSegment());

    FarPointer dos = getVector(dosInterrupt);
    check("get vector", dos.offset == readFarWord(0, dosInterrupt * 4) && dos.segment == readFarWord(0, dosInterrupt * 4 + 2));
    FarPointer saved = getVector(userVector);
    setVector(userVector, FarPointer{0x1234, 0x5678});
    FarPointer changed = getVector(userVector);
    setVector(userVector, saved);
    check("set vector", changed.offset == 0x1234 && changed.segment == 0x5678);
    check("vector restored", getVector(userVector).offset == saved.offset && getVector(userVector).segment == saved.segment);

    Registers mode{};
    mode.ax = 0x0F00;
    mode.ds = mode.es = dataSegment();
    callVector(getVector(videoInterrupt), mode);
    check("call vector", lowByte(mode.ax) == 3 && highByte(mode.ax) == 80);

    uint8_t mask = readPort(picMaskPort);
    writePort(picMaskPort, mask);
    check("ports", readPort(picMaskPort) == mask);

    uint16_t before = readFarWord(biosData, timerTicks);
    int waits = 0;
    while (readFarWord(biosData, timerTicks) == before && waits < 1000) {
        idleWait();
        ++waits;
    }
    check("idle wait sees the timer", readFarWord(biosData, timerTicks) != before);
    disableInterrupts();
    enableInterrupts();
    return failed ? 1 : 0;
}

void printHexWord(uint16_t word) {
    const char digits[] = "0123456789ABCDEF";
    char text[6] = {digits[word >> 12], digits[(word >> 8) & 15], digits[(word >> 4) & 15], digits[word & 15], '\n', 0};
    print(text);
}

int echoKeys() {
    using namespace platform;
    constexpr uint8_t keyboardService = 0x16;
    constexpr uint16_t readExtendedKey = 0x1000;
    constexpr uint16_t escKey = 0x011B;
    FileHandle ready = createFile("KEYS.RDY");
    closeFile(ready);
    for (;;) {
        Registers key{};
        key.ax = readExtendedKey;
        key.ds = key.es = dataSegment();
        callInterrupt(keyboardService, key);
        printHexWord(key.ax);
        if (key.ax == escKey) return 0;
    }
}

// The PSP is our own segment: the tail at 80h, the FCBs at 5Ch and 6Ch.
int printTail() {
    using platform::readFarByte;
    const uint16_t psp = platform::dataSegment();
    char text[160];
    int length = readFarByte(psp, 0x80);
    int at = 0;
    for (const char* before = "tail ["; *before != 0;) text[at++] = *before++;
    for (int i = 0; i < length && i < 127; ++i) text[at++] = static_cast<char>(readFarByte(psp, static_cast<uint16_t>(0x81 + i)));
    text[at++] = ']';
    text[at++] = '\n';
    text[at] = 0;
    print(text);
    for (int which = 0; which < 2; ++which) {
        const uint16_t fcb = which == 0 ? 0x5C : 0x6C;
        char line[] = "fcbN D [NNNNNNNNEEE]\n";
        line[3] = static_cast<char>('1' + which);
        line[5] = static_cast<char>('0' + readFarByte(psp, fcb) % 10);
        for (int i = 0; i < 11; ++i) line[8 + i] = static_cast<char>(readFarByte(psp, static_cast<uint16_t>(fcb + 1 + i)));
        print(line);
    }
    return 0;
}

// One block of assembly: no C++ code may touch the stack once ESP is wide.
[[noreturn]] void endWithWideStack() {
    asm volatile("orl $0x00010000, %%esp\n\t"
                 "std\n\t"
                 "movw $0x4C00, %%ax\n\t"
                 "int $0x21"
                 :
                 :
                 : "memory");
    __builtin_unreachable();
}

int parseNumber(const char* text) {
    int value = 0;
    while (*text >= '0' && *text <= '9') value = value * 10 + (*text++ - '0');
    return value;
}

}  // namespace

int programMain(int argc, char** argv) {
    if (argc >= 2 && sameText(argv[1], "ARGS")) return listArguments(argc, argv);
    if (argc >= 2 && sameText(argv[1], "FILES")) return exerciseFiles();
    if (argc >= 2 && sameText(argv[1], "FAR")) return exerciseFarMemory();
    if (argc >= 2 && sameText(argv[1], "MEMORY")) return exerciseStartUp();
    if (argc >= 2 && sameText(argv[1], "MACHINE")) return exerciseMachine();
    if (argc >= 2 && sameText(argv[1], "KEYS")) return echoKeys();
    if (argc >= 2 && sameText(argv[1], "TAIL")) return printTail();
    if (argc >= 2 && sameText(argv[1], "WIDE")) endWithWideStack();
    if (argc >= 3 && sameText(argv[1], "EXIT")) return parseNumber(argv[2]);
    print("Usage:  PROBE ARGS|FILES|FAR|MEMORY|MACHINE|KEYS|TAIL|WIDE|EXIT n\n");
    return 1;
}
