// The DOS services the engine and its launchers call, as INT 21h through
// the machine seam, so that the same code runs on DOS and on the simulated
// DOS of the host tests. Names are zero-terminated texts in our own data;
// transfers take a far address, so the store block is read and written in
// place.
#pragma once
#include <stdint.h>

#include "platform/machine.h"

using DosHandle = uint16_t;

// The far address of a buffer in the program's own data.
platform::FarPointer farAddress(const void* pointer);

// 3Dh, read-only access.
bool dosOpenForReading(const char* name, DosHandle& handle);
// 3Ch with normal attributes: created, or cut to length 0.
bool dosCreate(const char* name, DosHandle& handle);
// 3Fh and 40h. The bytes moved, or -1 when DOS reports an error.
int32_t dosRead(DosHandle handle, platform::FarPointer target, uint16_t count);
int32_t dosWrite(DosHandle handle, platform::FarPointer source, uint16_t count);
// 42h from the start (AL 0) and to the end (AL 2, which reports the length).
bool dosSeek(DosHandle handle, uint32_t offset);
bool dosFileLength(DosHandle handle, uint32_t& length);
// 3Eh.
bool dosClose(DosHandle handle);

// 48h in low memory, first fit, whatever strategy and upper-memory link
// another program left (58h sets both around the call and puts them back):
// the segment of a new block of that many paragraphs, or 0 when DOS refuses.
uint16_t dosAllocateLow(uint16_t paragraphs);
// 4Ah. A failed growth leaves the block as large as DOS could make it.
bool dosResize(uint16_t segment, uint16_t paragraphs);
// 49h.
bool dosFree(uint16_t segment);
// 5802h: whether upper memory is linked into the memory chain; false also
// on a DOS before 5, which has no upper memory to link (known stays false).
bool dosUpperMemoryLinked(bool& known);
// 5803h: links upper memory in (or out); false when DOS refuses.
bool dosLinkUpperMemory(bool linked);
// 52h: the segment of the first memory control block, the word DOS keeps
// in front of its list of lists.
uint16_t dosFirstMemoryBlock();

// 34h: where DOS keeps its InDOS byte.
platform::FarPointer dosInDosAddress();
// 31h: terminate and stay resident with paragraphs of memory kept.
void dosKeepResident(uint16_t paragraphs, uint8_t exitCode);
