#include "convert/listing_writer.h"
#include "fuzz_files.h"

// The first two bytes choose the options, the rest is the macro file.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string macros = fuzzPath(".kvn"), listing = fuzzPath(".txt");
    if (size < 2) return 0;
    ListingSettings settings{static_cast<uint16_t>(data[0] * 16), (data[1] & 1) != 0};
    writeFuzzInput(macros, data + 2, size - 2);
    listMacroFile(macros.c_str(), listing.c_str(), settings);
    return 0;
}
