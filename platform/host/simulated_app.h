// A program in the foreground of the simulated PC that reads the keyboard
// through INT 16h as DOS programs do and echoes what it reads through the
// BIOS teletype, like a line editor. The machine delivers the script while
// it waits; when the script runs dry the program stops instead of hanging.
#pragma once
#include <stdint.h>

#include <string>
#include <vector>

#include "platform/host/simulated_pc.h"

namespace host {

enum class ReadStyle : uint8_t {
    StatusThenRead,          // poll with 01h until a key waits, then read it with 00h
    BlockingRead,            // 00h, which waits in the BIOS
    ExtendedStatusThenRead,  // 11h, then 10h
    ExtendedBlockingRead,    // 10h
    DosPrompt,               // as DOS's line input: 01h, and INT 28h while no key waits
};

class SimulatedApp {
public:
    explicit SimulatedApp(ReadStyle style = ReadStyle::StatusThenRead);

    // Reads one key word. False when the machine stopped: the script ran
    // dry while the program waited.
    bool readKey(uint16_t& key);
    // Reads and echoes keys until Enter; Backspace takes back a character,
    // Esc clears the line. True with the line when Enter came; false when
    // the machine stopped first (line then holds what was typed so far).
    bool readLine(std::string& line);
    // Reads and echoes keys until the machine stops; returns how many.
    int readUntilStopped();
    // Writes text at the cursor through the teletype, "\n" as CR LF.
    void print(const std::string& text);
    // A byte that a DosPrompt read holds at 1 while it waits, as DOS's
    // InDOS flag inside its console input (none by default).
    void setInDosFlag(FarPointer address) {
        inDosFlag_ = address;
        hasInDosFlag_ = true;
    }

    const std::vector<uint16_t>& keys() const { return keys_; }
    // The characters of the keys read, in order (0 for extended keys).
    std::string typedText() const;
    bool stopped() const { return stopped_; }

private:
    bool readKeyWord(uint16_t& key);
    void echo(uint16_t key, std::string& line);

    SimulatedPc& pc_;
    ReadStyle style_;
    std::vector<uint16_t> keys_;
    bool stopped_ = false;
    FarPointer inDosFlag_ = {0, 0};
    bool hasInDosFlag_ = false;
};

}  // namespace host
