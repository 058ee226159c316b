// The command prompt of the simulated DOS, as a user sees it: the prompt
// text, a line read through INT 21h 0Ah (so DOS waits for keys with InDOS
// raised and issues INT 28h), the program searched and run through INT 21h
// 4B00h from the prompt's process. Its buffers lie in that process's own
// block, behind its PSP.
#include "platform/host/dos_names.h"
#include "platform/host/simulated_dos.h"

namespace host {

namespace {

constexpr uint8_t dosInterrupt = 0x21;
constexpr uint16_t lineOffset = 0x0100;
constexpr uint8_t lineCapacity = 128;
constexpr uint16_t textOffset = 0x0190;
constexpr uint16_t textChunk = 0x80;
constexpr uint16_t execRequestOffset = 0x0210;
constexpr uint16_t tailLimit = 126;
constexpr uint16_t standardOutput = 1;

bool isBlank(char c) { return c == ' ' || c == '\t'; }

void writeFarText(SimulatedPc& pc, uint16_t segment, uint16_t offset, const std::string& text) {
    for (size_t index = 0; index <= text.size(); ++index) {
        pc.writeByte(segment, static_cast<uint16_t>(offset + index), index < text.size() ? static_cast<uint8_t>(text[index]) : 0);
    }
}

}  // namespace

void SimulatedDos::writeViaDos(const std::string& text, uint16_t scratchSegment) {
    for (size_t start = 0; start < text.size(); start += textChunk) {
        const std::string piece = text.substr(start, textChunk);
        writeFarText(pc_, scratchSegment, textOffset, piece);
        Registers write{};
        write.ax = 0x4000;
        write.bx = standardOutput;
        write.cx = static_cast<uint16_t>(piece.size());
        write.ds = scratchSegment;
        write.dx = textOffset;
        pc_.callInterrupt(dosInterrupt, write);
    }
}

// One command line. False for EXIT.
bool SimulatedDos::runCommand(const std::string& line, uint16_t scratchSegment) {
    size_t start = 0;
    while (start < line.size() && isBlank(line[start])) ++start;
    if (start == line.size()) return true;
    size_t end = start;
    while (end < line.size() && !isBlank(line[end]) && line[end] != '/') ++end;
    const std::string name = line.substr(start, end - start);
    std::string tail = line.substr(end);
    if (dosnames::upperCase(name) == "EXIT") return false;

    const std::string path = findProgram(name);
    if (path.empty()) {
        writeViaDos("Bad command or file name\r\n", scratchSegment);
        return true;
    }
    if (tail.size() > tailLimit) tail.resize(tailLimit);
    const Registers exec = callExec(scratchSegment, execRequestOffset, path, tail);
    if (exec.flags & platform::carryFlag) {
        writeViaDos(exec.ax == static_cast<uint16_t>(DosError::NotEnoughMemory) ? "Program too big to fit in memory\r\n"
                                                                                : "Bad command or file name\r\n",
                    scratchSegment);
    }
    return true;
}

PromptEnd SimulatedDos::runPrompt() {
    const uint16_t scratch = currentPsp_;
    try {
        for (;;) {
            writeViaDos(currentDirectory() + ">", scratch);
            pc_.writeByte(scratch, lineOffset, lineCapacity);
            Registers read{};
            read.ax = 0x0A00;
            read.ds = scratch;
            read.dx = lineOffset;
            pc_.callInterrupt(dosInterrupt, read);
            const uint8_t count = pc_.readByte(scratch, lineOffset + 1);
            std::string line;
            for (uint8_t index = 0; index < count; ++index) {
                line += static_cast<char>(pc_.readByte(scratch, static_cast<uint16_t>(lineOffset + 2 + index)));
            }
            writeViaDos("\n", scratch);  // the line's echo ended with its CR
            if (!runCommand(line, scratch)) return PromptEnd::Exit;
        }
    } catch (const ScriptExhausted&) {
        return PromptEnd::ScriptExhausted;
    }
}

void SimulatedDos::installCommandInterpreter() {
    installProgram("C:\\COMMAND.COM", [this](const ProgramContext& context) {
        // "/C command" runs one command and ends; otherwise the prompt.
        const std::string tail = context.commandTail;
        size_t at = 0;
        while (at < tail.size() && isBlank(tail[at])) ++at;
        if (tail.size() >= at + 2 && tail[at] == '/' && (tail[at + 1] == 'C' || tail[at + 1] == 'c')) {
            runCommand(tail.substr(at + 2), currentPsp_);
            return 0;
        }
        runPrompt();
        return 0;
    });
}

}  // namespace host
