// Runs the converter programs in a scratch folder and reads what they left.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct ProgramRun {
    std::string output;  // what the program printed, standard output and error as a terminal shows them
    int exitCode;
};

// The two streams apart, for a run fed on its standard input.
struct StreamRun {
    std::string standardOutput;
    std::string standardError;
    int exitCode;
};

class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    const std::string& path() const { return path_; }
    void write(const std::string& name, const std::string& bytes) const;
    std::string read(const std::string& name) const;
    bool exists(const std::string& name) const;
    // Runs program with arguments (each quoted) inside the folder.
    ProgramRun run(const char* program, const std::vector<std::string>& arguments) const;
    StreamRun runWithInput(const char* program, const std::vector<std::string>& arguments,
                           const std::string& input) const;
    ProgramRun txt2kvn(const std::vector<std::string>& arguments) const { return run(TXT2KVN_PATH, arguments); }
    ProgramRun kvn2txt(const std::vector<std::string>& arguments) const { return run(KVN2TXT_PATH, arguments); }

private:
    std::string path_;
};

// Little-endian words as the macro file stores them.
std::string wordBytes(const std::vector<uint16_t>& words);
// A macro file: header, the given store bytes, fill to whole paragraphs.
std::string macroFileWith(const std::string& store);
// One macro record.
std::string macroRecord(uint8_t scanCode, uint8_t character, uint8_t shiftMask, const std::vector<uint16_t>& words);
std::string terminatorRecord();
// The event words of the first macro of a macro file, and its header bytes.
std::vector<uint16_t> firstMacroWords(const std::string& file);
std::string firstMacroHeader(const std::string& file);
