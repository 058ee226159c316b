// mz_writer IMAGE EXE: wraps a flat tiny-model image (linked at 100h by
// platform/dos/link.ld) into an MZ executable that DOS starts like a .COM
// file, but asks DOS only for the memory the program needs.
//
// The header carries no relocations. Initial CS:IP = FFF0:0100 and SS:SP =
// FFF0:memoryEnd are relative to the load segment, which is the PSP segment
// plus 10h, so CS = SS = the PSP segment and the image lands at PSP:0100;
// start.S moves onto the program's stack itself. The minimum and maximum
// allocation are both the paragraphs from the end of the loaded image to
// the end of the memory the program needs, nothing more.
//
// The image names its own extent in the layout record that start.S puts at
// offset 2: "KVNL", the end of the loaded bytes, the stack top, the end of
// memory.
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <fstream>
#include <iterator>
#include <vector>

namespace {

constexpr uint32_t imageOrigin = 0x100;
constexpr uint32_t paragraph = 16;
constexpr uint32_t page = 512;
constexpr uint32_t headerBytes = 32;  // 28-byte header, padded to whole paragraphs
constexpr uint16_t pspRelativeSegment = 0xFFF0;
constexpr uint32_t segmentLimit = 0xFFF0;  // keep the stack top below the segment's end
constexpr size_t layoutOffset = 2;
constexpr char layoutMagic[4] = {'K', 'V', 'N', 'L'};

uint32_t paragraphsFor(uint32_t bytes) { return (bytes + paragraph - 1) / paragraph; }

uint16_t wordAt(const std::vector<uint8_t>& bytes, size_t at) {
    return static_cast<uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

void putWord(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
    bytes[at] = static_cast<uint8_t>(value & 0xFF);
    bytes[at + 1] = static_cast<uint8_t>((value >> 8) & 0xFF);
}

int fail(const char* image, const char* reason) {
    fprintf(stderr, "mz_writer: %s: %s\n", image, reason);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: mz_writer IMAGE.bin OUTPUT.EXE\n");
        return 2;
    }
    std::ifstream input(argv[1], std::ios::binary);
    if (!input) return fail(argv[1], "cannot open");
    std::vector<uint8_t> image((std::istreambuf_iterator<char>(input)), std::istreambuf_iterator<char>());

    if (image.size() < layoutOffset + 10 || memcmp(&image[layoutOffset], layoutMagic, 4) != 0) {
        return fail(argv[1], "no layout record at offset 2 (not linked with platform/dos/start.S first?)");
    }
    uint32_t imageEnd = wordAt(image, layoutOffset + 4);
    uint32_t stackTop = wordAt(image, layoutOffset + 6);
    uint32_t memoryEnd = wordAt(image, layoutOffset + 8);
    // objcopy leaves out a trailing alignment gap that holds no bytes;
    // put it back as zeros so that the file holds the whole image.
    if (imageEnd - imageOrigin < image.size()) return fail(argv[1], "image runs past the end in its layout record");
    image.resize(imageEnd - imageOrigin, 0);
    if (stackTop > memoryEnd || stackTop % 2 != 0) return fail(argv[1], "stack top outside the program's memory");
    if (memoryEnd <= imageEnd || memoryEnd > segmentLimit || memoryEnd % 2 != 0) {
        return fail(argv[1], "end of memory outside the program's segment");
    }

    uint32_t fileBytes = headerBytes + static_cast<uint32_t>(image.size());
    // DOS gives the PSP, the loaded image rounded up to paragraphs, and the
    // minimum allocation; together they must reach the end of memory.
    uint32_t loadedParagraphs = paragraphsFor(imageOrigin) + paragraphsFor(static_cast<uint32_t>(image.size()));
    uint32_t neededParagraphs = paragraphsFor(memoryEnd);
    uint32_t extraParagraphs = neededParagraphs > loadedParagraphs ? neededParagraphs - loadedParagraphs : 1;

    std::vector<uint8_t> header(headerBytes, 0);
    header[0] = 'M';
    header[1] = 'Z';
    putWord(header, 2, fileBytes % page);                  // bytes in the last page (0: a full page)
    putWord(header, 4, (fileBytes + page - 1) / page);     // pages in the file
    putWord(header, 6, 0);                                 // relocations: none
    putWord(header, 8, headerBytes / paragraph);           // header size in paragraphs
    putWord(header, 10, extraParagraphs);                  // minimum allocation
    putWord(header, 12, extraParagraphs);                  // maximum allocation: the same
    putWord(header, 14, pspRelativeSegment);               // SS
    putWord(header, 16, memoryEnd);                        // SP: start.S moves to stackTop
    putWord(header, 18, 0);                                // checksum, unused by DOS
    putWord(header, 20, imageOrigin);                      // IP
    putWord(header, 22, pspRelativeSegment);               // CS
    putWord(header, 24, 0x1C);                             // relocation table offset
    putWord(header, 26, 0);                                // overlay number

    std::ofstream output(argv[2], std::ios::binary | std::ios::trunc);
    output.write(reinterpret_cast<const char*>(header.data()), static_cast<std::streamsize>(header.size()));
    output.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
    if (!output) return fail(argv[2], "cannot write");
    return 0;
}
