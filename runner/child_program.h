// Running kvnrun's program: found along PATH, started with INT 21h 4B00h
// with its arguments as the command tail and a copy of our environment,
// waited for, its exit code read with 4Dh.
#pragma once
#include <stdint.h>

// The block INT 21h 4B00h reads at ES:BX.
struct __attribute__((packed)) ExecParameterBlock {
    uint16_t environmentSegment;  // 0: the child gets a copy of ours
    uint16_t commandTailOffset;   // length byte, text, CR
    uint16_t commandTailSegment;
    uint16_t firstFcbOffset;
    uint16_t firstFcbSegment;
    uint16_t secondFcbOffset;
    uint16_t secondFcbSegment;
};
static_assert(sizeof(ExecParameterBlock) == 14, "DOS reads a 14-byte parameter block");

// Runs name with the count arguments, each handed over behind one blank.
// False when it could not be started: not found, a wildcard name, a tail
// longer than DOS holds, or DOS refused to load it. exitCode: the child's.
bool runChildProgram(const char* name, int count, char* const* arguments, uint8_t& exitCode);
