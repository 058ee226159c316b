// The machine core: memory, the vector table and the dispatch of far
// addresses to C++ code, the interrupt controller, the script of keyboard
// and timer events and the places where simulated time passes.
#include "platform/host/simulated_pc.h"

#include <stdio.h>

#include "platform/host/bios_data_area.h"

namespace host {

namespace {

constexpr uint32_t memorySize = 0x100000;  // 1 MiB; addresses wrap as on an 8086
// Written at each mapped address so that a program that peeks at a handler finds an IRET there.
// Nothing executes the byte: dispatch looks only in nativeHandlers_.
constexpr uint8_t iretOpcode = 0xCF;
constexpr uint16_t placeholderOffset = 0xF000;  // F000:F0nn, one per vector
// The index of biosEntry must stay below 256: 255 gives offset EFF0h, while 256 would give F000h,
// the placeholder of vector 0.
constexpr uint16_t biosEntryOffset = 0xE000;    // F000:E000 + 16 * index
constexpr uint16_t nativeEntrySpacing = 0x10;
constexpr int maximumWaitDepth = 64;
constexpr uint8_t timerIrq = 0;
constexpr uint8_t keyboardIrq = 1;
constexpr uint8_t nonSpecificEoi = 0x20;
constexpr uint8_t specificEoi = 0x60;
constexpr uint16_t reservedFlagBit = 0x0002;
constexpr uint8_t keyboardServiceVector = 0x16;
constexpr int pollsPerEvent = 100;

std::string farText(FarPointer address) {
    char text[16];
    snprintf(text, sizeof text, "%04X:%04X", address.segment, address.offset);
    return text;
}

// Counts nested waits, so that a handler that waits inside every
// interrupt it gets fails instead of recursing without end.
struct WaitDepth {
    explicit WaitDepth(int& depth) : depth_(depth) {
        if (++depth_ > maximumWaitDepth) {
            // A constructor that throws gets no destructor call, so the count is taken back here
            // by hand.
            --depth_;
            throw MachineFault("waits for interrupts nested more than 64 deep");
        }
    }
    ~WaitDepth() { --depth_; }
    // Refers to the machine's waitDepth_, so waitForInterrupt and passTicks nested in each other
    // count together.
    int& depth_;
};

}  // namespace

void installHookEntries(SimulatedPc& pc);  // interrupt_entries_host.cpp

SimulatedPc& SimulatedPc::instance() {
    static SimulatedPc pc;
    return pc;
}

// The reset steps list is still empty here, so a step added later first runs at the next reset.
SimulatedPc::SimulatedPc() : memory_(memorySize, 0) { reset(); }

void SimulatedPc::reset() {
    memory_.assign(memorySize, 0);
    nativeHandlers_.clear();
    nextNativeOffset_ = 0;
    script_.clear();
    for (DataWindow& window : dataWindows_) window.base = nullptr;
    nextDataWindow_ = 1;
    interruptFlag_ = true;
    clearForeignProcessorState();
    picInService_ = 0;
    picMask_ = 0;
    slaveInService_ = 0;
    slaveMask_ = 0;
    masterReadsInService_ = false;
    slaveReadsInService_ = false;
    keyboardData_ = 0;
    keyboardDataFull_ = false;
    controllerRefillsOnRead_ = false;
    byteArrivesAfterStatusRead_ = false;
    byteArriving_ = false;
    systemControl_ = 0;
    retraceBit_ = false;
    retraceSignal_ = RetraceSignal::Toggling;
    portReads_.clear();
    portWrites_.clear();
    idleTickBudget_ = 1000;
    idleTicksUsed_ = 0;
    exhausted_ = false;
    waitDepth_ = 0;
    onEntryStack_ = false;
    fruitlessPolls_ = 0;
    diskCallTicks_ = 0;
    printScreenTicks_ = 0;
    printerFailing_ = false;
    ticksInsideKeyboardBios_ = false;
    noTickInsideKey_ = true;
    tickAfterWriteSet_ = false;
    altKeypadWords_ = AltKeypadWords::AsRead;
    fixedKeyBuffer_ = false;
    keyboardPending_ = false;
    eatenKeyCount_ = 0;
    printScreenCount_ = 0;
    diskCallCount_ = 0;
    breakCount_ = 0;
    droppedKeyCount_ = 0;
    programEoiCount_ = 0;
    speakerBeepCount_ = 0;
    bellCount_ = 0;
    for (int& count : interruptCounts_) count = 0;
    unexpectedInterrupts_.clear();
    heldKeys_.clear();

    installBios();
    installHookEntries(*this);
    initialiseBiosDataArea();
    setMode(0x03);
    for (const auto& step : resetSteps_) step(*this);
}

void SimulatedPc::addResetStep(std::function<void(SimulatedPc&)> step) {
    resetSteps_.push_back(std::move(step));
}

// ---- Memory.

uint32_t SimulatedPc::linear(uint16_t segment, uint16_t offset) const {
    // FFFF:0010 adds up to 100000h, which the mask turns into 0.
    return ((static_cast<uint32_t>(segment) << 4) + offset) & (memorySize - 1);
}

uint8_t* SimulatedPc::bytePointer(uint16_t segment, uint16_t offset) {
    // Only this exact segment value leads to the windows. Another segment whose linear address
    // falls in the same range reaches plain simulated memory.
    if (segment == programDataSegment) {
        // The upper part of the offset picks the window and the rest the byte in it: with 4 KiB
        // windows, 1234h is byte 234h of window 1.
        uint8_t* base = dataWindows_[offset / dataWindowSize].base;
        if (base == nullptr) {
            throw MachineFault("access to " + farText({offset, segment}) +
                               ", which no nearOffset of the program's data gave");
        }
        return base + offset % dataWindowSize;
    }
    return &memory_[linear(segment, offset)];
}

const uint8_t* SimulatedPc::bytePointer(uint16_t segment, uint16_t offset) const {
    // The lookup changes nothing itself, so dropping const here only avoids a second copy of it.
    return const_cast<SimulatedPc*>(this)->bytePointer(segment, offset);
}

uint8_t SimulatedPc::readByte(uint16_t segment, uint16_t offset) const {
    return *bytePointer(segment, offset);
}

uint16_t SimulatedPc::readWord(uint16_t segment, uint16_t offset) const {
    // Each byte is looked up by itself: a word at offset FFFFh takes its high byte from offset 0
    // of the same segment, and a word across two data windows finds both.
    return static_cast<uint16_t>(readByte(segment, offset) |
                                 readByte(segment, static_cast<uint16_t>(offset + 1)) << 8);
}

void SimulatedPc::writeByte(uint16_t segment, uint16_t offset, uint8_t value) {
    *bytePointer(segment, offset) = value;
}

void SimulatedPc::writeWord(uint16_t segment, uint16_t offset, uint16_t value) {
    writeByte(segment, offset, static_cast<uint8_t>(value));
    writeByte(segment, static_cast<uint16_t>(offset + 1), static_cast<uint8_t>(value >> 8));
}

FarPointer SimulatedPc::vector(uint8_t number) const {
    // An entry is the offset word followed by the segment word, at four times the number: INT 21h
    // lies at 0000:0084 and 0000:0086.
    return {readWord(0, static_cast<uint16_t>(number * 4)),
            readWord(0, static_cast<uint16_t>(number * 4 + 2))};
}

void SimulatedPc::setVector(uint8_t number, FarPointer handler) {
    writeWord(0, static_cast<uint16_t>(number * 4), handler.offset);
    writeWord(0, static_cast<uint16_t>(number * 4 + 2), handler.segment);
}

// The program's own data lives in host memory. Each pointer handed out as
// an offset opens a 4 KiB window of the reserved data segment onto it, so
// that DOS or the BIOS can reach a small buffer of the program through
// segment:offset as on the real machine. Window 0 stays closed so that
// offset 0 never reaches anything.
uint16_t SimulatedPc::nearOffset(const void* pointer) {
    // Null becomes offset 0, so a null pointer stays recognisable on the far side, and using it as
    // an address faults in the closed window 0.
    if (pointer == nullptr) return 0;
    const uintptr_t address = reinterpret_cast<uintptr_t>(pointer);
    for (int window = 1; window < dataWindowCount; ++window) {
        const uintptr_t base = reinterpret_cast<uintptr_t>(dataWindows_[window].base);
        // A pointer into an open window reuses it, so addresses in one small buffer keep their
        // distances: 30h bytes past the base of window 2 gives 2030h. The first comparison must
        // precede the subtraction, which would wrap for a lower address.
        if (base != 0 && address >= base && address - base < dataWindowSize) {
            return static_cast<uint16_t>(window * dataWindowSize + (address - base));
        }
    }
    const int window = nextDataWindow_;
    // Windows are taken in turn, skipping 0. Once all have been used the oldest is pointed
    // elsewhere, so an offset holds only until its window comes round again.
    nextDataWindow_ = nextDataWindow_ + 1 < dataWindowCount ? nextDataWindow_ + 1 : 1;
    dataWindows_[window].base = static_cast<uint8_t*>(const_cast<void*>(pointer));
    return static_cast<uint16_t>(window * dataWindowSize);
}

// ---- Code at far addresses.

void SimulatedPc::mapNativeHandler(FarPointer address, NativeHandler handler) {
    // The key is the linear address, so F000:E000 and FE00:0000 find the same handler. Mapping an
    // address again replaces what was there.
    nativeHandlers_[linear(address.segment, address.offset)] = std::move(handler);
    writeByte(address.segment, address.offset, iretOpcode);
}

FarPointer SimulatedPc::addNativeHandler(NativeHandler handler) {
    // Entries lie 16 bytes apart from offset 0 upward. A reset drops them all and starts again at
    // 0, so addresses from before it must not be kept.
    const FarPointer address{nextNativeOffset_, nativeSegment};
    nextNativeOffset_ = static_cast<uint16_t>(nextNativeOffset_ + nativeEntrySpacing);
    mapNativeHandler(address, std::move(handler));
    return address;
}

FarPointer SimulatedPc::biosEntry(uint16_t index) {
    return {static_cast<uint16_t>(biosEntryOffset + index * nativeEntrySpacing), biosSegment};
}

void SimulatedPc::installBiosVector(uint8_t number, uint16_t index, NativeHandler handler) {
    const FarPointer address = biosEntry(index);
    mapNativeHandler(address, std::move(handler));
    setVector(number, address);
}

void SimulatedPc::installPlaceholderVectors() {
    // The counter is an int because a uint8_t would wrap from 255 to 0 and never end the loop.
    for (int number = 0; number < 256; ++number) {
        const FarPointer address{static_cast<uint16_t>(placeholderOffset + number), biosSegment};
        const uint8_t vectorNumber = static_cast<uint8_t>(number);
        mapNativeHandler(address, [this, vectorNumber](Registers&) {
            // The number is only recorded and the registers stay as they are, so a hook that
            // chains to a placeholder gets its own values back.
            unexpectedInterrupts_.push_back(vectorNumber);
        });
        setVector(vectorNumber, address);
    }
}

void SimulatedPc::dispatch(FarPointer address, Registers& registers) {
    auto handler = nativeHandlers_.find(linear(address.segment, address.offset));
    if (handler == nativeHandlers_.end()) {
        throw MachineFault("call to " + farText(address) + ", where there is no code");
    }
    // A copy: the handler may replace its own mapping while it runs.
    NativeHandler code = handler->second;
    code(registers);
}

void SimulatedPc::callVector(FarPointer address, Registers& registers) {
    // As INT or pushf + call far: the current flags are pushed, the callee
    // runs with interrupts disabled, and its iret (or retf 2) leaves the
    // flags it returns in the processor.
    registers.flags = static_cast<uint16_t>((registers.flags & ~platform::interruptFlag) |
                                            (interruptFlag_ ? platform::interruptFlag : 0) |
                                            reservedFlagBit);
    interruptFlag_ = false;
    dispatch(address, registers);
    interruptFlag_ = (registers.flags & platform::interruptFlag) != 0;
    // The processor takes a pending interrupt right after the IRET that
    // enables it, before the caller's next instruction.
    takePendingKeyboardInterrupt();
}

void SimulatedPc::takePendingKeyboardInterrupt() {
    if (keyboardPending_ && irqDeliverable(keyboardIrq)) step();
}

void SimulatedPc::jumpToVector(FarPointer address, Registers& registers) {
    // A jump pushes no flags of its own, so nothing is restored here: the callVector that entered
    // the first handler takes the flags back when the whole chain returns.
    interruptFlag_ = false;
    dispatch(address, registers);
}

void SimulatedPc::callInterrupt(uint8_t number, Registers& registers) {
    ++interruptCounts_[number];
    // Taken before the call, because the handler may put its answer in AX.
    const uint8_t function = platform::highByte(registers.ax);
    const bool keyStatus = number == keyboardServiceVector && (function == 0x01 || function == 0x11);
    // Compared after the call to tell whether an event was delivered during the poll, by a hook
    // that waits for example.
    const uint64_t eventsBefore = eventsDelivered_;
    callVector(vector(number), registers);
    if (!keyStatus) return;
    // A program that polls the keyboard spends time doing it, however
    // quickly a hook answers "no key": now and then a poll that let no
    // event happen becomes a wait, as the clock would go on during it.
    const bool noKey = (registers.flags & platform::zeroFlag) != 0;
    if (!noKey || eventsDelivered_ != eventsBefore) {
        // A key found or an event delivered shows that the program is getting on, so the count
        // starts afresh.
        fruitlessPolls_ = 0;
    } else if (++fruitlessPolls_ == pollsPerEvent && interruptFlag_) {
        fruitlessPolls_ = 0;
        // Takes the next scripted event, or an idle tick when there is none, so a polling loop
        // uses up the script and ends in ScriptExhausted instead of spinning. The answer to this
        // poll is already in the registers; a key that arrives now shows at the next one.
        waitForInterrupt();
    }
}

// ---- The interrupt controllers: a master (IRQ 0-7) and a slave (IRQ 8-15)
// on the master's line 2, fully nested. IRQ 0 (timer) has the highest
// priority; while a line is in service it and every line below it are held
// back until an end-of-interrupt command clears it.

namespace {

constexpr uint8_t cascadeLine = 2;
constexpr uint8_t slaveFirstLine = 8;
constexpr uint8_t masterFirstVector = 0x08;
constexpr uint8_t slaveFirstVector = 0x70;

uint8_t sameOrHigher(uint8_t bit) { return static_cast<uint8_t>((bit << 1) - 1); }

std::string irqName(uint8_t line) {
    if (line == timerIrq) return "timer";
    if (line == keyboardIrq) return "keyboard";
    return "IRQ " + std::to_string(line);
}

}  // namespace

bool SimulatedPc::irqDeliverable(uint8_t line) const {
    const bool onSlave = line >= slaveFirstLine;
    const uint8_t masterBit = static_cast<uint8_t>(1u << (onSlave ? cascadeLine : line));
    if (!interruptFlag_ || (picMask_ & masterBit) != 0 || (picInService_ & sameOrHigher(masterBit)) != 0) return false;
    if (!onSlave) return true;
    const uint8_t slaveBit = static_cast<uint8_t>(1u << (line - slaveFirstLine));
    return (slaveMask_ & slaveBit) == 0 && (slaveInService_ & sameOrHigher(slaveBit)) == 0;
}

// Throws instead of leaving the event pending, so a program that would hang on the real machine
// fails with a reason.
void SimulatedPc::requireDeliverable(uint8_t line) const {
    if (!irqDeliverable(line)) {
        const bool onSlave = line >= slaveFirstLine;
        const uint8_t masterLine = onSlave ? cascadeLine : line;
        const bool masked = (picMask_ & (1u << masterLine)) != 0 ||
                            (onSlave && (slaveMask_ & (1u << (line - slaveFirstLine))) != 0);
        std::string reason = !interruptFlag_ ? "interrupts are disabled"
                             : masked        ? "its line is masked at port 21h or A1h"
                                             : "an earlier interrupt is still in service (no end-of-interrupt)";
        throw MachineFault("the " + irqName(line) + " interrupt can never arrive: " + reason);
    }
}

void SimulatedPc::raiseIrq(uint8_t line, uint8_t vectorNumber) {
    requireDeliverable(line);
    if (line >= slaveFirstLine) {
        // Both controllers mark the interrupt in service, so its handler has to send an
        // end-of-interrupt to each. Nothing clears the bits when the handler returns.
        slaveInService_ = static_cast<uint8_t>(slaveInService_ | (1u << (line - slaveFirstLine)));
        picInService_ = static_cast<uint8_t>(picInService_ | (1u << cascadeLine));
    } else {
        picInService_ = static_cast<uint8_t>(picInService_ | (1u << line));
    }
    // The handler works on a scratch register set, so what it leaves in the registers never
    // reaches the interrupted program.
    Registers interrupted{};
    interrupted.flags = platform::interruptFlag | reservedFlagBit;
    callInterrupt(vectorNumber, interrupted);
    // Delivery required interrupts to be enabled, so a handler that returns properly brings them
    // back enabled.
    if (!interruptFlag_) {
        throw MachineFault("INT " + std::to_string(vectorNumber) +
                           " returned to the interrupted program with interrupts disabled");
    }
}

void SimulatedPc::raiseDeviceInterrupt(uint8_t line) {
    // IRQ 5 gives vector 0Dh and IRQ 14 gives 76h.
    const uint8_t vectorNumber = line >= slaveFirstLine
                                     ? static_cast<uint8_t>(slaveFirstVector + line - slaveFirstLine)
                                     : static_cast<uint8_t>(masterFirstVector + line);
    raiseIrq(line, vectorNumber);
}

namespace {

uint8_t afterEndOfInterrupt(uint8_t inService, uint8_t command) {
    if (command == nonSpecificEoi) {
        // Clears the highest-priority line in service.
        return static_cast<uint8_t>(inService & (inService - 1));
    }
    if ((command & 0xF8) == specificEoi) return static_cast<uint8_t>(inService & ~(1u << (command & 0x07)));
    return inService;
}

}  // namespace

void SimulatedPc::sendEndOfInterrupt(uint8_t command) { picInService_ = afterEndOfInterrupt(picInService_, command); }

void SimulatedPc::sendSlaveEndOfInterrupt(uint8_t command) {
    slaveInService_ = afterEndOfInterrupt(slaveInService_, command);
}

// An AT BIOS enables interrupts inside its keyboard handler: a timer tick
// due now lands there, before the handler's end-of-interrupt.
void SimulatedPc::letScriptedTickIn() {
    if (!ticksInsideKeyboardBios_ || noTickInsideKey_ || script_.empty() || script_.front().kind != EventKind::Tick)
        return;
    noTickInsideKey_ = true;
    const bool enabledBefore = interruptFlag_;
    interruptFlag_ = true;
    step();
    interruptFlag_ = enabledBefore;
}

void SimulatedPc::programWrote(uint16_t segment, uint16_t offset) {
    if (!tickAfterWriteSet_ || linear(segment, offset) != tickAfterWrite_) return;
    if (!interruptFlag_) return;
    tickAfterWriteSet_ = false;
    const uint64_t ticksBefore = ticksDelivered_;
    while (ticksDelivered_ == ticksBefore && step()) {
    }
}

// ---- The script.

void SimulatedPc::pushEvent(EventKind kind, uint8_t code) {
    script_.push_back({kind, code});
    // Once the script has run out, further waits throw at once; a new event lets them go on.
    exhausted_ = false;
}

void SimulatedPc::sendScanCode(uint8_t code) { pushEvent(EventKind::ScanCode, code); }

void SimulatedPc::wait(int ticks) {
    // Ticks are only queued here and pass when something steps the script. Zero or a negative
    // count queues none.
    for (int tick = 0; tick < ticks; ++tick) pushEvent(EventKind::Tick, 0);
}

void SimulatedPc::deliver(const Event& event) {
    ++eventsDelivered_;
    byteArriving_ = false;
    if (event.kind == EventKind::Tick) {
        ++ticksDelivered_;
        raiseIrq(timerIrq, 0x08);
    } else {
        keyboardData_ = event.scanCode;
        keyboardDataFull_ = true;
        raiseIrq(keyboardIrq, 0x09);
    }
}

bool SimulatedPc::step() {
    if (script_.empty()) return false;
    const Event event = script_.front();
    // An event that cannot arrive stays on the script.
    requireDeliverable(event.kind == EventKind::Tick ? timerIrq : keyboardIrq);
    script_.pop_front();
    idleTicksUsed_ = 0;
    // Keys with no time between them wait together.
    keyboardPending_ = keyboardPending_ && event.kind == EventKind::ScanCode && !script_.empty() &&
                       script_.front().kind == EventKind::ScanCode;
    deliver(event);
    return true;
}

int SimulatedPc::run() {
    int delivered = 0;
    while (step()) ++delivered;
    // Events that handlers took in nested waits are not in this count.
    return delivered;
}

void SimulatedPc::runTicks(int ticks) {
    // The ticks go behind whatever is already on the script, and run then delivers all of it.
    wait(ticks);
    run();
}

void SimulatedPc::waitForInterrupt() {
    WaitDepth depth(waitDepth_);
    // Interrupts stay enabled after the wait, as after STI and HLT.
    interruptFlag_ = true;
    if (step()) return;
    // With a budget of 1000, a thousand waits on an empty script each get a tick and the next one
    // throws.
    if (exhausted_ || idleTicksUsed_ >= idleTickBudget_) {
        exhausted_ = true;
        throw ScriptExhausted("the program waits for input, and the script has run out (" +
                              std::to_string(idleTickBudget_) + " idle ticks passed)");
    }
    ++idleTicksUsed_;
    deliver({EventKind::Tick, 0});
}

void SimulatedPc::passTicks(int ticks) {
    WaitDepth depth(waitDepth_);
    const bool enabledBefore = interruptFlag_;
    interruptFlag_ = true;
    // Counted as delivered, wherever they land: a tick may also come inside
    // a keyboard interrupt that the script delivers meanwhile.
    const uint64_t until = ticksDelivered_ + static_cast<uint64_t>(ticks > 0 ? ticks : 0);
    while (ticksDelivered_ < until) {
        const bool keyNext = !script_.empty() && script_.front().kind == EventKind::ScanCode;
        if (!script_.empty() && !(keyNext && !irqDeliverable(keyboardIrq))) {
            step();
        } else {
            // A key that the keyboard's own interrupt still in service holds
            // back waits in the controller while the clock goes on.
            if (keyNext) keyboardPending_ = true;
            deliver({EventKind::Tick, 0});
        }
    }
    interruptFlag_ = enabledBefore;
}

// ---- What the test looks at.

std::vector<uint16_t> SimulatedPc::bufferedKeys() const {
    std::vector<uint16_t> keys;
    const uint16_t start = keyBufferStart();
    const uint16_t end = keyBufferEnd();
    uint16_t head = readWord(bda::segment, bda::bufferHead);
    const uint16_t tail = readWord(bda::segment, bda::bufferTail);
    for (int guard = 0; head != tail && guard < 64; ++guard) {
        keys.push_back(readWord(bda::segment, head));
        head = static_cast<uint16_t>(head + 2);
        if (head >= end) head = start;
    }
    return keys;
}

uint32_t SimulatedPc::tickCount() const {
    return readWord(bda::segment, bda::tickCount) |
           static_cast<uint32_t>(readWord(bda::segment, bda::tickCount + 2)) << 16;
}

uint16_t SimulatedPc::videoSegment() const { return videoMode() == 0x07 ? 0xB000 : 0xB800; }

std::string SimulatedPc::screenText(int row, int column, int length) const {
    std::string text;
    for (int cell = 0; cell < length; ++cell) {
        // A cell is a character byte and then an attribute byte, on rows of 80 columns: row 1,
        // column 2 starts at offset 164.
        const int offset = (row * 80 + column + cell) * 2;
        text += static_cast<char>(readByte(videoSegment(), static_cast<uint16_t>(offset)));
    }
    return text;
}

uint8_t SimulatedPc::screenAttribute(int row, int column) const {
    return readByte(videoSegment(), static_cast<uint16_t>((row * 80 + column) * 2 + 1));
}

void SimulatedPc::writeScreenText(int row, int column, const std::string& text, uint8_t attribute) {
    for (size_t cell = 0; cell < text.size(); ++cell) {
        // Text longer than the row runs on into the next one. The cursor does not move, as only
        // video memory is written.
        const uint16_t offset = static_cast<uint16_t>((row * 80 + column + static_cast<int>(cell)) * 2);
        writeByte(videoSegment(), offset, static_cast<uint8_t>(text[cell]));
        writeByte(videoSegment(), static_cast<uint16_t>(offset + 1), attribute);
    }
}

uint16_t SimulatedPc::cursorPosition(uint8_t page) const {
    // The mask keeps the page within the eight stored positions. The high byte is the row, the low
    // byte the column.
    return readWord(bda::segment, static_cast<uint16_t>(bda::cursorPositions + 2 * (page & 7)));
}

int SimulatedPc::portReadCount(uint16_t port) const {
    auto found = portReads_.find(port);
    return found == portReads_.end() ? 0 : found->second;
}

void SimulatedPc::setVideoMode(uint8_t mode) {
    Registers registers{};
    // AH stays 0, the function that sets the mode. The call goes through the vector, so a
    // program's INT 10h hook sees it.
    registers.ax = mode;
    callInterrupt(0x10, registers);
}

}  // namespace host
