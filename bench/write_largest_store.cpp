// Writes the largest-store listing (of letters, or with --named of named
// keys), for timing the converters elsewhere.
#include <cstdio>
#include <cstring>

#include "largest_store.h"

int main(int argc, char** argv) {
    bool named = argc == 3 && std::strcmp(argv[1], "--named") == 0;
    if (argc != 2 && !named) {
        std::fprintf(stderr, "usage: write_largest_store [--named] <listing>\n");
        return 1;
    }
    std::FILE* file = std::fopen(argv[argc - 1], "wb");
    if (file == nullptr) return 1;
    std::string listing = named ? namedKeyStoreListing() : largestStoreListing();
    std::fwrite(listing.data(), 1, listing.size(), file);
    return std::fclose(file) == 0 ? 0 : 1;
}
