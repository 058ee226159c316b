// INT 21h function numbers (AH) that the runtime uses, one per line.
#pragma once
#include <stdint.h>

namespace platform {
namespace dos {

constexpr uint8_t createFunction = 0x3C;     // create or truncate, CX = attributes
constexpr uint8_t openFunction = 0x3D;       // open, AL = access mode
constexpr uint8_t closeFunction = 0x3E;      // close handle
constexpr uint8_t readFunction = 0x3F;       // read from handle
constexpr uint8_t writeFunction = 0x40;      // write to handle (CX = 0 truncates!)
constexpr uint8_t deleteFunction = 0x41;     // delete file
constexpr uint8_t seekFunction = 0x42;       // move file pointer, AL = origin
constexpr uint8_t attributesFunction = 0x43; // AL = 0: get attributes (does the file exist?)
constexpr uint8_t resizeFunction = 0x4A;     // resize memory block (used by start.S)
constexpr uint8_t exitFunction = 0x4C;       // terminate with return code
constexpr uint8_t renameFunction = 0x56;     // rename, fails when the target exists
constexpr uint8_t truenameFunction = 0x60;   // canonical full name of a path

constexpr uint8_t readOnlyAccess = 0x00;
constexpr uint8_t writeOnlyAccess = 0x01;
constexpr uint8_t seekFromStart = 0x00;
constexpr uint16_t standardOutput = 1;

}  // namespace dos
}  // namespace platform
