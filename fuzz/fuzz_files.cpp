/*
 * Builds scratch paths in shared memory or /tmp, and replaces a file's contents with one input.
 */
#include "fuzz_files.h"

#include <unistd.h>

#include <fstream>

std::string fuzzPath(const char* suffix) {
    const char* folder = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    // The process id keeps parallel fuzzing processes off each other's files.
    return std::string(folder) + "/keyvane-fuzz-" + std::to_string(getpid()) + suffix;
}

void writeFuzzInput(const std::string& path, const uint8_t* data, size_t size) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}
