#include "converter_run.h"

#include <stdlib.h>
#include <sys/wait.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

ScratchFolder::ScratchFolder() {
    // A writable array, because mkdtemp replaces the X characters in place.
    char pattern[] = "/tmp/keyvane-test-XXXXXX";
    if (mkdtemp(pattern) == nullptr) throw std::runtime_error("no scratch folder");
    path_ = pattern;
}

ScratchFolder::~ScratchFolder() {
    std::string command = "rm -rf '" + path_ + "'";
    if (system(command.c_str()) != 0) {
    }
}

void ScratchFolder::write(const std::string& name, const std::string& bytes) const {
    std::ofstream file(path_ + "/" + name, std::ios::binary);
    file << bytes;
}

// A file that is missing gives an empty string, not an error.
std::string ScratchFolder::read(const std::string& name) const {
    std::ifstream file(path_ + "/" + name, std::ios::binary);
    std::stringstream content;
    content << file.rdbuf();
    return content.str();
}

bool ScratchFolder::exists(const std::string& name) const {
    std::ifstream file(path_ + "/" + name);
    return file.good();
}

ProgramRun ScratchFolder::run(const char* program, const std::vector<std::string>& arguments) const {
    std::string command = "cd '" + path_ + "' && '" + program + "'";
    for (const std::string& argument : arguments) command += " '" + argument + "'";
    command += " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ProgramRun result{"", -1};
    char buffer[4096];
    size_t got;
    while ((got = fread(buffer, 1, sizeof(buffer), pipe)) > 0) result.output.append(buffer, got);
    int status = pclose(pipe);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

StreamRun ScratchFolder::runWithInput(const char* program, const std::vector<std::string>& arguments,
                                      const std::string& input) const {
    write(".stdin", input);
    // Through a pipe, as from another program, not a file it could seek in.
    std::string command = "cd '" + path_ + "' && cat .stdin | '" + program + "'";
    for (const std::string& argument : arguments) command += " '" + argument + "'";
    command += " >.stdout 2>.stderr";
    int status = system(command.c_str());
    StreamRun result{read(".stdout"), read(".stderr"), WIFEXITED(status) ? WEXITSTATUS(status) : -1};
    return result;
}

std::string wordBytes(const std::vector<uint16_t>& words) {
    std::string bytes;
    for (uint16_t word : words) {
        bytes += static_cast<char>(word & 0xFF);
        bytes += static_cast<char>(word >> 8);
    }
    return bytes;
}

std::string macroRecord(uint8_t scanCode, uint8_t character, uint8_t shiftMask, const std::vector<uint16_t>& words) {
    std::string record;
    record += static_cast<char>(scanCode);
    record += static_cast<char>(character);
    record += static_cast<char>(shiftMask);
    record += static_cast<char>(words.size() & 0xFF);
    record += static_cast<char>(words.size() >> 8);
    return record + wordBytes(words);
}

std::string terminatorRecord() { return std::string(5, '\0'); }

std::string macroFileWith(const std::string& store) {
    // Adds a paragraph even to an exact multiple of 16, so at least one fill byte follows the
    // store: 5 bytes give 1 paragraph, 32 give 3.
    uint16_t paragraphs = static_cast<uint16_t>(store.size() / 16 + 1);
    std::string header = "KVN1.0";
    header += static_cast<char>(paragraphs & 0xFF);
    header += static_cast<char>(paragraphs >> 8);
    header += std::string(32, '\0');
    return header + store + std::string(paragraphs * 16 - store.size(), '\0');
}

std::string firstMacroHeader(const std::string& file) { return file.substr(40, 5); }

std::vector<uint16_t> firstMacroWords(const std::string& file) {
    std::vector<uint16_t> words;
    if (file.size() < 45) return words;
    uint16_t count = static_cast<uint8_t>(file[43]) | (static_cast<uint8_t>(file[44]) << 8);
    // The count comes from the file and may be too large, so the loop also stops at the last whole
    // word present.
    for (uint16_t i = 0; i < count && 45u + 2u * i + 1 < file.size(); ++i)
        words.push_back(static_cast<uint16_t>(static_cast<uint8_t>(file[45 + 2 * i]) |
                                              (static_cast<uint8_t>(file[46 + 2 * i]) << 8)));
    return words;
}
