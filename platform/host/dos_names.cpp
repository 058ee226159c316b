/*
 * Turns the names and paths a program passes to DOS into upper-case 8.3 names, and those names
 * into a blank-padded form that wildcards can be compared in. splitPath cuts a path at its
 * separators, resolves the dot parts against the current folder and has normalName check and
 * shorten the rest; joinPath writes such a list back as a path. A search runs name and pattern
 * through fcbForm before matchesPattern compares them. No state is kept between calls.
 */
#include "platform/host/dos_names.h"

#include <string.h>

namespace host {
namespace dosnames {

namespace {

constexpr size_t baseLength = 8;
constexpr size_t extensionLength = 3;
constexpr size_t fcbLength = baseLength + extensionLength;
// Characters that no DOS file name holds.
constexpr const char* forbidden = "\"+,/:;<=>[\\]|";

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool isSeparator(char c) { return c == '\\' || c == '/'; }

bool validCharacter(char c, bool wildcards) {
    // Unsigned, so that characters from 80h up do not count as negative and fall below the blank.
    const unsigned char byte = static_cast<unsigned char>(c);
    if (byte <= ' ') return false;
    if (c == '*' || c == '?') return wildcards;
    return strchr(forbidden, c) == nullptr;
}

void fillPart(std::string& target, size_t at, size_t width, const std::string& part) {
    for (size_t i = 0; i < width && i < part.size(); ++i) {
        if (part[i] == '*') {
            for (size_t j = i; j < width; ++j) target[at + j] = '?';
            return;
        }
        target[at + i] = part[i];
    }
}

}  // namespace

std::string upperCase(const std::string& text) {
    std::string result = text;
    for (char& c : result) c = upper(c);
    return result;
}

bool normalName(const std::string& raw, std::string& normal, bool wildcards) {
    if (raw.empty() || raw == "." || raw == "..") return false;
    const size_t dot = raw.find('.');
    std::string base = dot == std::string::npos ? raw : raw.substr(0, dot);
    std::string extension = dot == std::string::npos ? "" : raw.substr(dot + 1);
    if (base.empty() || extension.find('.') != std::string::npos) return false;
    // Checked before the cut, so a bad character past the eighth place still refuses the name.
    for (char c : base + extension) {
        if (!validCharacter(c, wildcards)) return false;
    }
    // "longname1.text" becomes "LONGNAME.TEX"; "name." loses its dot and becomes "NAME".
    base = upperCase(base.substr(0, baseLength));
    extension = upperCase(extension.substr(0, extensionLength));
    normal = extension.empty() ? base : base + "." + extension;
    return true;
}

DosError splitPath(const std::string& path, const std::vector<std::string>& current,
                   std::vector<std::string>& names, bool wildcards) {
    std::string rest = path;
    if (rest.size() >= 2 && rest[1] == ':') {
        if (upper(rest[0]) != 'C') return DosError::PathNotFound;
        rest = rest.substr(2);
    }
    if (rest.empty()) return DosError::PathNotFound;
    // Built apart: names may be current itself.
    std::vector<std::string> result;
    // "C:NAME" has no separator after the drive, so it too starts from the current folder.
    if (!isSeparator(rest[0])) result = current;
    std::vector<std::string> parts;
    size_t start = isSeparator(rest[0]) ? 1 : 0;
    // Runs one step past the last character so that the final part is stored as well. "A\\B" with
    // a doubled separator yields an empty middle part, which normalName refuses.
    for (size_t at = start; at <= rest.size(); ++at) {
        if (at == rest.size() || isSeparator(rest[at])) {
            parts.push_back(rest.substr(start, at - start));
            start = at + 1;
        }
    }
    // A trailing separator names the folder itself.
    if (parts.size() > 1 && parts.back().empty()) parts.pop_back();
    for (size_t index = 0; index < parts.size(); ++index) {
        const std::string& part = parts[index];
        const bool last = index + 1 == parts.size();
        if (part == ".") continue;
        if (part == "..") {
            if (result.empty()) return DosError::PathNotFound;
            result.pop_back();
            continue;
        }
        if (part.empty() && last && parts.size() == 1) continue;  // the root alone
        std::string normal;
        if (!normalName(part, normal, wildcards && last)) return DosError::PathNotFound;
        result.push_back(normal);
    }
    // Reached only when every part was accepted; on an error names keeps its old content.
    names = result;
    return DosError::None;
}

std::string joinPath(const std::vector<std::string>& names) {
    std::string path = "C:";
    for (const std::string& name : names) path += "\\" + name;
    // The bare "C:" would be refused by splitPath, so the root gets its separator.
    return names.empty() ? "C:\\" : path;
}

DeviceName deviceName(const std::string& normal) {
    const std::string base = normal.substr(0, normal.find('.'));
    if (base == "CON") return DeviceName::Console;
    static const char* const nullDevices[] = {"NUL", "AUX", "PRN", "COM1", "COM2", "COM3", "COM4", "LPT1", "LPT2", "LPT3"};
    for (const char* device : nullDevices) {
        if (base == device) return DeviceName::Null;
    }
    return DeviceName::None;
}

std::string fcbForm(const std::string& normal) {
    std::string form(fcbLength, ' ');
    const size_t dot = normal.find('.');
    fillPart(form, 0, baseLength, normal.substr(0, dot));
    if (dot != std::string::npos) fillPart(form, baseLength, extensionLength, normal.substr(dot + 1));
    return form;
}

// Both strings must have the 11 characters of fcbForm. A "?" also matches padding, so "A?" finds
// "A"; "*" without a dot leaves the extension blank and finds only names that have none.
bool matchesPattern(const std::string& fcbName, const std::string& fcbPattern) {
    for (size_t i = 0; i < fcbLength; ++i) {
        if (fcbPattern[i] != '?' && fcbPattern[i] != fcbName[i]) return false;
    }
    return true;
}

}  // namespace dosnames
}  // namespace host
