// The converters read and write files, so each input goes through a file
// in memory-backed storage.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

std::string fuzzPath(const char* suffix);
void writeFuzzInput(const std::string& path, const uint8_t* data, size_t size);
