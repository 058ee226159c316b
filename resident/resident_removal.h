// kvnres /U: the resident copy taken out of memory, when that can be done
// safely: every vector it hooked still points at it (no program hooked one
// after it), and nothing runs inside it (no playback, recording or popup,
// none of its interrupt entries active). Then the vectors get back the
// handlers it had saved, and every memory block it owns (program, store,
// environment) goes back to DOS. Otherwise nothing changes.
#pragma once

#include "resident/resident_copy.h"

// Returns the exit code: 0 after the removal, 1 (message and bell) when no
// copy is resident, another build is, or it cannot be removed now.
int removeResidentCopy(const MultiplexSurvey& survey);
