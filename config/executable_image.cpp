#include "config/executable_image.h"

#include "config/bios_call.h"
#include "config/own_block.h"
#include "platform/file_io.h"

namespace {

constexpr uint8_t allocateMemory = 0x48;  // BX paragraphs; AX = segment, carry on failure
constexpr uint16_t paragraphBytes = 16;
static_assert(imageBufferBytes % paragraphBytes == 0, "the buffer is a whole number of paragraphs");

// Files move through this near piece: the buffer lies outside our segment,
// and the file calls take near addresses.
constexpr uint16_t pieceBytes = 512;
uint8_t piece[pieceBytes];

constexpr uint16_t blockBytes = sizeof(ParameterBlock);
constexpr uint16_t markerBytes = parameterMarkerLength;

uint16_t smaller(uint32_t a, uint32_t b) { return static_cast<uint16_t>(a < b ? a : b); }

// Fills the buffer from offset on with up to count bytes; sets atEnd when
// the file ended first. -1 on a read error.
int32_t readPart(platform::FileHandle file, uint16_t offset, uint16_t count, bool& atEnd) {
    uint16_t done = 0;
    while (done < count && !atEnd) {
        const uint16_t wanted = smaller(pieceBytes, count - done);
        const int32_t got = platform::readFile(file, piece, wanted);
        if (got < 0) return -1;
        platform::copyToFar(image.bufferSegment, static_cast<uint16_t>(offset + done), piece, static_cast<uint16_t>(got));
        done = static_cast<uint16_t>(done + got);
        if (got < wanted) atEnd = true;
    }
    return done;
}

bool writePart(platform::FileHandle file, uint16_t offset, uint16_t count) {
    for (uint16_t done = 0; done < count;) {
        const uint16_t length = smaller(pieceBytes, count - done);
        platform::copyFromFar(piece, image.bufferSegment, static_cast<uint16_t>(offset + done), length);
        if (platform::writeFile(file, piece, length) != length) return false;
        done = static_cast<uint16_t>(done + length);
    }
    return true;
}

uint16_t bytesRead() { return static_cast<uint16_t>(image.firstPartBytes + image.secondPartBytes); }

// The first place where the marker stands with the whole block behind it
// inside the bytes read.
bool findBlock() {
    const uint16_t total = bytesRead();
    if (total < blockBytes) return false;
    const uint16_t lastStart = static_cast<uint16_t>(total - blockBytes);
    for (uint16_t at = 0;; ++at) {
        uint16_t matched = 0;
        while (matched < markerBytes &&
               platform::readFarByte(image.bufferSegment, static_cast<uint16_t>(at + matched)) ==
                   static_cast<uint8_t>(parameterBlock.marker[matched])) {
            ++matched;
        }
        if (matched == markerBytes) {
            image.blockOffset = at;
            return true;
        }
        if (at == lastStart) return false;
    }
}

}  // namespace

ExecutableImage image = {};

bool allocateImageBuffer() {
    platform::Registers registers = registersFor(platform::makeWord(allocateMemory, 0));
    registers.bx = imageBufferBytes / paragraphBytes;
    platform::callInterrupt(dosService, registers);
    if (registers.flags & platform::carryFlag) return false;
    image.bufferSegment = registers.ax;
    return true;
}

ImageResult readExecutable(const char* name) {
    image.firstPartBytes = 0;
    image.secondPartBytes = 0;
    const platform::FileHandle file = platform::openFile(name);
    if (file == platform::invalidFile) return ImageResult::NotOpened;
    // The second part is read only behind a full first part, so the bytes
    // read always stand together from the start of the buffer.
    bool atEnd = false;
    const int32_t first = readPart(file, 0, imagePartBytes, atEnd);
    const int32_t second = first < 0 ? 0 : readPart(file, imagePartBytes, imagePartBytes, atEnd);
    platform::closeFile(file);
    if (first < 0 || second < 0) return ImageResult::ReadFailed;
    image.firstPartBytes = static_cast<uint16_t>(first);
    image.secondPartBytes = static_cast<uint16_t>(second);
    return findBlock() ? ImageResult::Done : ImageResult::NoBlock;
}

void copyBlockFromImage(void* block) {
    platform::copyFromFar(block, image.bufferSegment, image.blockOffset, blockBytes);
}

ImageResult writeExecutable(const char* name, const void* block) {
    platform::copyToFar(image.bufferSegment, image.blockOffset, block, blockBytes);
    const platform::FileHandle file = platform::openFileForWriting(name);
    if (file == platform::invalidFile) return ImageResult::NotOpened;
    bool written = writePart(file, 0, image.firstPartBytes) &&
                   writePart(file, imagePartBytes, image.secondPartBytes);
    // A close that fails may not have put the last bytes on the disk.
    if (!platform::closeFile(file)) written = false;
    return written ? ImageResult::Done : ImageResult::WriteFailed;
}
