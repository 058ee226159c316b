/*
 * Runs the listing compiler on each input, reusing two paths built on the first call.
 */
#include "convert/listing_compiler.h"
#include "fuzz_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string text = fuzzPath(".txt"), macros = fuzzPath(".kvn");
    writeFuzzInput(text, data, size);
    compileListingFile(text.c_str(), macros.c_str());
    return 0;
}
