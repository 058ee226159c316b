// DOS file names: the 8.3 form of one name, whole paths relative to a
// current folder, device names, and the wildcard patterns of find-first.
// Pure functions, no machine.
#pragma once
#include <string>
#include <vector>

#include "platform/host/simulated_dos.h"

namespace host {
namespace dosnames {

// One name in DOS's stored form: upper case, the part before the first
// "." cut to 8 characters and the part after it to 3, as DOS cuts them.
// False for a name DOS refuses (empty, a second ".", a character that
// no DOS name holds, wildcards unless allowed).
bool normalName(const std::string& raw, std::string& normal, bool wildcards = false);

// A path ("C:\\DIR\\NAME.EXT", "..\\NAME", "NAME", "/DIR/NAME") as the
// folder names under C:\ plus the last name, relative to current. "." and
// ".." are taken out. PathNotFound for another drive, an empty name in the
// middle, ".." above the root or an invalid name; an empty list for the
// root itself. wildcards allows them in the last name only.
DosError splitPath(const std::string& path, const std::vector<std::string>& current,
                   std::vector<std::string>& names, bool wildcards = false);

std::string joinPath(const std::vector<std::string>& names);  // "C:\\A\\B", "C:\\" for none

enum class DeviceName { None, Console, Null };
// CON is the console; NUL, AUX, PRN, COM1-4 and LPT1-3 swallow output and
// give no input. A device is found by its name in any folder, with any
// extension.
DeviceName deviceName(const std::string& normal);

// The 11-character blank-padded form ("NAME    EXT") of a name or pattern;
// "*" fills the rest of its part with "?".
std::string fcbForm(const std::string& normal);
bool matchesPattern(const std::string& fcbName, const std::string& fcbPattern);

std::string upperCase(const std::string& text);

}  // namespace dosnames
}  // namespace host
