// Writes the largest-store listing, for timing the converters elsewhere.
#include <cstdio>

#include "largest_store.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: write_largest_store <listing>\n");
        return 1;
    }
    std::FILE* file = std::fopen(argv[1], "wb");
    if (file == nullptr) return 1;
    std::string listing = largestStoreListing();
    std::fwrite(listing.data(), 1, listing.size(), file);
    return std::fclose(file) == 0 ? 0 : 1;
}
