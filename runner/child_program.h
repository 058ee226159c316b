// Running kvnrun's program: found along PATH, started with INT 21h 4B00h
// with the rest of our own command tail as its tail, its two FCBs parsed
// from that tail, and a copy of the environment; waited for, its exit code
// read with 4Dh.
#pragma once
#include <stdint.h>

#include "platform/machine.h"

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

// Keeps our own command tail as DOS gave it (PSP:80h, which is also the
// default transfer area), before anything could overwrite it.
void keepOwnCommandTail();

// Finds name, whose word in our own tail follows wordsBefore others (the
// macro file and the options taken), and prepares its run: it gets
// everything behind its name byte for byte, quotes and blanks as typed.
// False when it cannot be run: not found, or a wildcard name. Done before
// the engine is installed: the search may meet a critical error.
bool prepareChildProgram(const char* name, uint16_t wordsBefore);
// Runs the prepared program and waits for it, with INT 23h and 24h as we
// inherited them (as takeBreakAndErrorHandling saved them into inherited);
// ours are in place again when it returns. False when DOS refused to load
// it. exitCode: the child's.
bool runChildProgram(platform::FarPointer* inherited, uint8_t& exitCode);
