// The simulated IBM PC that the host builds of the seam run against: 1 MiB
// of real-mode memory with the vector table and the BIOS data area, the
// BIOS's own interrupt handlers written in C++, the interrupt controller,
// the keyboard controller, the timer and the video adapter's ports.
//
// Tests drive it as a user at the keyboard: they script key presses,
// releases and timer ticks, and the machine delivers them, raising INT 09h
// and INT 08h through the vector table, whenever the running program waits
// (a blocking BIOS key read, a key status poll that finds nothing,
// platform::idleWait, a disk call that takes time) or when the test runs
// the script itself.
#pragma once
#include <stdint.h>

#include <deque>
#include <functional>
#include <initializer_list>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/host/keys.h"
#include "platform/machine.h"

namespace host {

using platform::FarPointer;
using platform::Registers;
using NativeHandler = std::function<void(Registers&)>;

// The program waited for input, the script had nothing left, and the idle
// tick budget ran out: on a real PC it would wait for ever.
struct ScriptExhausted : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The program did something that crashes or hangs a real PC: a call to an
// address with no code, an interrupt that can never arrive, a hardware
// interrupt handler that returns with interrupts disabled.
struct MachineFault : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// What a BIOS stores in its buffer for Alt with a key of the numeric
// keypad that has an Alt word (plus, minus, star).
enum class AltKeypadWords : uint8_t {
    AsRead,          // the word the extended read gives: 4E00h for Alt and plus
    CharacterF0,     // F0h in the character byte, which the extended read clears: 4EF0h
    Zero,            // 0000h for every such key, as for its Alt-and-digits entry
};

enum class RetraceSignal : uint8_t {
    Toggling,   // bit 3 of port 3DAh changes on every read
    StuckLow,   // never set: a machine without a colour adapter
    StuckHigh,  // never clear
};

// Segments that the simulation reserves for itself.
constexpr uint16_t biosSegment = 0xF000;       // the BIOS's own handlers
constexpr uint16_t hookEntrySegment = 0xE000;  // the engine's entries
constexpr uint16_t nativeSegment = 0xE800;     // handlers added by tests
constexpr uint16_t programDataSegment = 0xD000;  // platform::dataSegment()

class SimulatedPc {
public:
    static SimulatedPc& instance();

    // A cold start: memory cleared, vector table pointing at the BIOS,
    // BIOS data area initialised, video mode 3 with a blank screen,
    // interrupts enabled, script and counters empty, settings at defaults.
    void reset();
    // Runs after every reset from now on, to lay further parts of the
    // machine over the BIOS (a simulated DOS installing INT 21h, say).
    void addResetStep(std::function<void(SimulatedPc&)> step);
    void clearResetSteps() { resetSteps_.clear(); }

    // ---- The keyboard script. Nothing happens until the machine runs.
    void pressKey(Key key);
    void releaseKey(Key key);
    void holdKey(Key key) { pressKey(key); }
    // Press and release, with the given keys held around it (pressed in
    // order before, released in reverse order after).
    void tapKey(Key key, std::initializer_list<Key> heldKeys = {});
    // Typematic repeat: the make code again, count times, without a break.
    void repeatKey(Key key, int count);
    // Releases every key still held, last pressed first.
    void releaseAllKeys();
    // Types text as a user would, pressing Shift for shifted characters.
    // "\r" is Enter, "\b" Backspace, "\t" Tab, "\x1b" Esc; a character that
    // no key gives (control codes, 80h and above) is typed with Alt and
    // the keypad digits.
    void type(const std::string& text);
    // Lets ticks timer ticks pass at this point of the script.
    void wait(int ticks);
    // A raw byte from the keyboard (for prefixes and odd sequences).
    void sendScanCode(uint8_t code);
    size_t pendingEvents() const { return script_.size(); }

    // ---- Running the script without a program waiting.
    // Delivers every scripted event now; returns how many there were.
    int run();
    // Runs the script, then ticks more timer ticks.
    void runTicks(int ticks);
    // Delivers the next scripted event, if any.
    bool step();

    // ---- Settings (reset restores the defaults).
    // Ticks that may pass with the script empty while the program waits
    // before the machine gives up with ScriptExhausted (default 1000).
    void setIdleTickBudget(int ticks) { idleTickBudget_ = ticks; }
    // Ticks that pass inside every INT 13h call (default 0).
    void setDiskCallTicks(int ticks) { diskCallTicks_ = ticks; }
    // Ticks that pass inside every print screen (default 0).
    void setPrintScreenTicks(int ticks) { printScreenTicks_ = ticks; }
    // The BIOS keyboard interrupt works with interrupts enabled and sends
    // its end-of-interrupt last, as AT BIOSes do: a scripted tick that
    // follows a key then lands inside the BIOS's handler of that key, with
    // the keyboard still in service (default off: the tick comes after).
    // Such a tick comes between the BIOS's read of the buffer's tail and its
    // write of the tail behind the new key, where an AT BIOS has interrupts
    // enabled; a handler that writes keys into the buffer from the tick
    // then loses them under the BIOS's own.
    void setTicksInsideKeyboardBios(bool inside) { ticksInsideKeyboardBios_ = inside; }
    // A real tick may come between any two instructions: the script up to
    // its next tick runs right after the program's next write to this byte,
    // when interrupts are enabled then (once; default never).
    void setTickAfterWriteTo(uint16_t segment, uint16_t offset) {
        tickAfterWrite_ = linear(segment, offset);
        tickAfterWriteSet_ = true;
    }
    // The seam's far writes report here (the BIOS's own do not).
    void programWrote(uint16_t segment, uint16_t offset);
    // A printer that is missing or switched off: every print screen ends
    // with the failure status FFh at 0050:0000 instead of 0 (default off).
    void setPrinterFailing(bool failing) { printerFailing_ = failing; }
    void setRetraceSignal(RetraceSignal signal) { retraceSignal_ = signal; }
    void setAltKeypadWords(AltKeypadWords words) { altKeypadWords_ = words; }
    // A BIOS that keeps its buffer at 001Eh-003Dh whatever the words at
    // 0040:0080h and 0082h say, as the first PC BIOSes do: its stores, its
    // reads and bufferedKeys go by those fixed bounds (default off).
    void setFixedKeyBuffer(bool fixed) { fixedKeyBuffer_ = fixed; }
    // A keyboard controller that, like QEMU's, takes the next byte in the
    // moment a program reads port 60h while a byte waits there (status bit
    // 0 of port 64h set): a handler that reads the byte before the BIOS
    // does then takes it from the BIOS, which reads the next one instead
    // (default off: the byte stays readable until the next one arrives, as
    // a real controller's does for a millisecond).
    void setControllerRefillsOnRead(bool refills) { controllerRefillsOnRead_ = refills; }
    // The next scripted byte reaches the controller in the microseconds
    // between a read of port 64h that found nothing waiting and the read
    // of port 60h behind it, with interrupts off: that read takes the byte,
    // and the interrupt it raised is withdrawn before the processor takes
    // it (a real 8259 then gives a spurious IRQ 7), so the BIOS never sees
    // it (default off).
    void setByteArrivesAfterStatusRead(bool arrives) { byteArrivesAfterStatusRead_ = arrives; }

    // ---- Stand-ins for other people's resident programs on INT 09h, hooked
    // in front of whatever the vector holds now: before the engine when
    // called before it installs, after it when called later.
    // A keyboard driver that enables interrupts and takes ticks timer ticks
    // before it chains on (a layout driver, a slow AT BIOS, a busy TSR).
    // Keys typed meanwhile wait in the controller and come in as soon as
    // the processor takes interrupts again after the BIOS's acknowledgement.
    void hookSlowKeyboardHandler(int ticks);
    // A handler that sends the end-of-interrupt before it chains on, so the
    // BIOS's INT 09h runs with the keyboard no longer in service.
    void hookEarlyAcknowledgingKeyboardHandler();
    // A hot-key program or screen saver that reads the key word eaten out
    // of the buffer right after the BIOS stored it (through the buffer's
    // head, as INT 16h does); eatenKeyCount() counts them.
    void hookKeyEater(uint16_t eaten);
    int eatenKeyCount() const { return eatenKeyCount_; }
    // The engine's entry for this vector finds no room for its stack the
    // next count times it is called, as on DOS when interrupts nest deeper
    // than its stack pool holds, and passes them straight on.
    void passOnForWantOfRoom(uint8_t vector, int count) { entriesWithoutRoom_[vector] = count; }
    bool takeEntryWithoutRoom(uint8_t vector) {
        if (entriesWithoutRoom_[vector] == 0) return false;
        --entriesWithoutRoom_[vector];
        return true;
    }
    // Sets the video mode through INT 10h function 00h.
    void setVideoMode(uint8_t mode);

    // ---- What the test looks at.
    uint8_t shiftFlags() const { return readByte(0x0040, 0x0017); }
    // The words waiting in the BIOS keyboard buffer, oldest first.
    std::vector<uint16_t> bufferedKeys() const;
    uint32_t tickCount() const;
    uint8_t videoMode() const { return readByte(0x0040, 0x0049); }
    uint16_t videoSegment() const;
    // Characters of page 0 of the text screen, from row, column on.
    std::string screenText(int row, int column, int length) const;
    std::string screenRow(int row) const { return screenText(row, 0, 80); }
    uint8_t screenAttribute(int row, int column) const;
    void writeScreenText(int row, int column, const std::string& text, uint8_t attribute = 0x07);
    // Cursor of a display page as row (high byte) and column (low byte).
    uint16_t cursorPosition(uint8_t page = 0) const;
    int printScreenCount() const { return printScreenCount_; }
    // The interrupt controllers' in-service registers: the master's lines
    // in the low byte, the slave's (IRQ 8-15) in the high byte.
    uint16_t interruptsInService() const {
        return static_cast<uint16_t>(picInService_ | slaveInService_ << 8);
    }
    int diskCallCount() const { return diskCallCount_; }
    int breakCount() const { return breakCount_; }
    // Keys the BIOS dropped because its buffer was full (it beeps).
    int droppedKeyCount() const { return droppedKeyCount_; }
    // End-of-interrupt commands that programs wrote to port 20h (the
    // BIOS's own are not counted).
    int programEoiCount() const { return programEoiCount_; }
    // Times the speaker was switched on through port 61h.
    int speakerBeepCount() const { return speakerBeepCount_; }
    int portReadCount(uint16_t port) const;
    // Every port write a program made, in order.
    const std::vector<std::pair<uint16_t, uint8_t>>& portWrites() const { return portWrites_; }
    // Bell characters written through the BIOS teletype.
    int bellCount() const { return bellCount_; }
    // INT n issued (by callInterrupt, a hardware interrupt or the BIOS).
    int interruptCount(uint8_t number) const { return interruptCounts_[number]; }
    // Vectors called that still pointed at the reset-time placeholder.
    const std::vector<uint8_t>& unexpectedInterrupts() const { return unexpectedInterrupts_; }
    bool interruptsEnabled() const { return interruptFlag_; }
    // The scripted wait ran dry (ScriptExhausted was raised).
    bool scriptExhausted() const { return exhausted_; }

    // ---- Memory: a segment:offset address, wrapping at 1 MiB as on an 8086.
    uint8_t readByte(uint16_t segment, uint16_t offset) const;
    uint16_t readWord(uint16_t segment, uint16_t offset) const;
    void writeByte(uint16_t segment, uint16_t offset, uint8_t value);
    void writeWord(uint16_t segment, uint16_t offset, uint16_t value);
    FarPointer vector(uint8_t number) const;
    void setVector(uint8_t number, FarPointer handler);

    // ---- The program's own data as a segment (platform::dataSegment).
    uint16_t nearOffset(const void* pointer);

    // ---- Interrupts and code.
    // Gives a C++ handler a far address of its own (in nativeSegment), so
    // that it can stand in the vector table like code in memory.
    FarPointer addNativeHandler(NativeHandler handler);
    // Routes a far address to a C++ handler (the engine's entries, the
    // BIOS, later the simulated DOS and programs).
    void mapNativeHandler(FarPointer address, NativeHandler handler);
    // INT n: flags pushed, interrupts disabled, the vector's code called.
    void callInterrupt(uint8_t number, Registers& registers);
    // The same through a given address (pushf; call far).
    void callVector(FarPointer address, Registers& registers);
    // A far jump out of an interrupt handler to another one: the code at
    // address runs with interrupts disabled, finds the interrupted code's
    // flags in registers.flags as the interrupt pushed them, and whatever it
    // returns goes straight back to that code.
    void jumpToVector(FarPointer address, Registers& registers);
    void setInterruptFlag(bool enabled) { interruptFlag_ = enabled; }
    // What 32-bit code can leave in the processor beyond the Registers
    // frame: the upper half of ESP (DOS gives back only SP after EXEC) and
    // the direction flag. C++ code must never run with either set: the
    // machine seam faults when it is entered so, and clears both after each
    // call into foreign code, as the DOS side's call stub does.
    void leaveForeignProcessorState(uint16_t stackPointerHigh, bool directionFlag) {
        stackPointerHigh_ = stackPointerHigh;
        directionFlag_ = directionFlag;
    }
    void clearForeignProcessorState() { leaveForeignProcessorState(0, false); }
    uint16_t stackPointerHigh() const { return stackPointerHigh_; }
    bool directionFlag() const { return directionFlag_; }
    // Whether the engine's C++ code runs on an interrupt entry's own stack,
    // as it would on DOS: in an entry's handler, but not inside the calls
    // to foreign code and the waits the DOS side moves to the interrupted
    // stack, nor in the popup on its stack of its own. That stack has room
    // for our code only: enabling interrupts there is a fault.
    bool onEntryStack() const { return onEntryStack_; }
    void setOnEntryStack(bool on) { onEntryStack_ = on; }
    // The processor waits for the next interrupt with interrupts enabled
    // (sti; hlt): the next scripted event, or a tick when the script is
    // empty, within the idle tick budget.
    void waitForInterrupt();
    // Lets ticks timer ticks pass with interrupts enabled, delivering the
    // scripted events that fall into that time (a slow BIOS call).
    void passTicks(int ticks);
    // A device's hardware interrupt now (IRQ 3-7 on the master, 8-15 on the
    // slave), through its vector, as a mouse, network card or disk raises
    // it. Its handler must acknowledge it at the controller(s).
    void raiseDeviceInterrupt(uint8_t line);

    // ---- Ports.
    uint8_t readPort(uint16_t port);
    void writePort(uint16_t port, uint8_t value);

private:
    enum class EventKind : uint8_t { ScanCode, Tick };
    struct Event {
        EventKind kind;
        uint8_t scanCode;
    };

    SimulatedPc();
    void installBios();
    void initialiseBiosDataArea();
    uint32_t linear(uint16_t segment, uint16_t offset) const;
    uint8_t* bytePointer(uint16_t segment, uint16_t offset);
    const uint8_t* bytePointer(uint16_t segment, uint16_t offset) const;
    FarPointer biosEntry(uint16_t index);
    void installBiosVector(uint8_t number, uint16_t index, NativeHandler handler);
    void installPlaceholderVectors();
    void dispatch(FarPointer address, Registers& registers);
    void deliver(const Event& event);
    void raiseIrq(uint8_t line, uint8_t vector);
    bool irqDeliverable(uint8_t line) const;
    void requireDeliverable(uint8_t line) const;
    void sendEndOfInterrupt(uint8_t command);
    void sendSlaveEndOfInterrupt(uint8_t command);
    void letScriptedTickIn();
    void takePendingKeyboardInterrupt();
    void pushScanCodes(Key key, bool release);
    void pushEvent(EventKind kind, uint8_t code);

    // The BIOS (bios_*.cpp).
    void keyboardInterrupt(Registers& registers);
    void processScanCode(uint8_t code);
    void storeKey(uint16_t word);
    // The bounds of the buffer the BIOS stores into and reads from.
    uint16_t keyBufferStart() const;
    uint16_t keyBufferEnd() const;
    void keyboardService(Registers& registers);
    bool serveKeyStatus(Registers& registers, bool extended);
    uint16_t takeKey(bool extended);
    void timerInterrupt(Registers& registers);
    void timeOfDayService(Registers& registers);
    void videoService(Registers& registers);
    void setMode(uint8_t mode);
    void teletype(uint8_t character);
    void scrollUp(int lines);
    void printScreenService(Registers& registers);
    void diskService(Registers& registers);
    void pauseUntilKey();

    std::vector<uint8_t> memory_;
    std::map<uint32_t, NativeHandler> nativeHandlers_;
    uint16_t nextNativeOffset_ = 0;
    std::deque<Event> script_;
    std::vector<std::function<void(SimulatedPc&)>> resetSteps_;

    struct DataWindow {
        uint8_t* base;
    };
    static constexpr int dataWindowCount = 16;
    static constexpr uint16_t dataWindowSize = 0x1000;
    DataWindow dataWindows_[dataWindowCount] = {};
    int nextDataWindow_ = 1;

    bool interruptFlag_ = true;
    bool onEntryStack_ = false;
    uint16_t stackPointerHigh_ = 0;
    bool directionFlag_ = false;
    uint8_t picInService_ = 0;
    uint8_t picMask_ = 0;
    uint8_t slaveInService_ = 0;
    uint8_t slaveMask_ = 0;
    // Which register a read of port 20h / A0h returns (OCW3): the request
    // register after a reset, the in-service register after 0Bh.
    bool masterReadsInService_ = false;
    bool slaveReadsInService_ = false;
    uint8_t keyboardData_ = 0;   // port 60h
    bool keyboardDataFull_ = false;  // a byte not yet read (port 64h bit 0)
    bool controllerRefillsOnRead_ = false;
    int entriesWithoutRoom_[256] = {};
    bool byteArrivesAfterStatusRead_ = false;
    bool byteArriving_ = false;  // a status read just found nothing, and the byte comes
    uint8_t systemControl_ = 0;  // port 61h
    bool retraceBit_ = false;
    RetraceSignal retraceSignal_ = RetraceSignal::Toggling;
    std::map<uint16_t, int> portReads_;
    std::vector<std::pair<uint16_t, uint8_t>> portWrites_;
    std::vector<Key> heldKeys_;  // physically held, as the keyboard knows them

    int idleTickBudget_ = 1000;
    int idleTicksUsed_ = 0;
    bool exhausted_ = false;
    int waitDepth_ = 0;
    uint64_t eventsDelivered_ = 0;
    uint64_t ticksDelivered_ = 0;
    int fruitlessPolls_ = 0;  // key status calls in a row that let no time pass
    int diskCallTicks_ = 0;
    int printScreenTicks_ = 0;
    bool printerFailing_ = false;
    bool ticksInsideKeyboardBios_ = false;
    // Outside INT 09h, or its one tick already let in.
    bool noTickInsideKey_ = true;
    uint32_t tickAfterWrite_ = 0;
    bool tickAfterWriteSet_ = false;
    AltKeypadWords altKeypadWords_ = AltKeypadWords::AsRead;
    bool fixedKeyBuffer_ = false;
    // A scripted key that came while the keyboard could not interrupt: it
    // comes in at the first moment the processor and the controller allow.
    bool keyboardPending_ = false;
    int eatenKeyCount_ = 0;

    int printScreenCount_ = 0;
    int diskCallCount_ = 0;
    int breakCount_ = 0;
    int droppedKeyCount_ = 0;
    int programEoiCount_ = 0;
    int speakerBeepCount_ = 0;
    int bellCount_ = 0;
    int interruptCounts_[256] = {};
    std::vector<uint8_t> unexpectedInterrupts_;

};

// For the length of a scope the engine's code runs on an entry's stack
// (on = true) or on one with room for foreign code (on = false), then on
// the stack it was on before, also when a fault unwinds it.
class EntryStackScope {
public:
    EntryStackScope(SimulatedPc& pc, bool on) : pc_(pc), before_(pc.onEntryStack()) { pc.setOnEntryStack(on); }
    ~EntryStackScope() { pc_.setOnEntryStack(before_); }
    EntryStackScope(const EntryStackScope&) = delete;
    EntryStackScope& operator=(const EntryStackScope&) = delete;

private:
    SimulatedPc& pc_;
    bool before_;
};

}  // namespace host
