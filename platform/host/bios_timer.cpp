// The timer: the BIOS's IRQ 0 handler (INT 08h), which counts the ticks at
// 0040:006C, issues INT 1Ch and then acknowledges the interrupt controller,
// and the time-of-day service (INT 1Ah) that reads the count.
#include "platform/host/bios_data_area.h"
#include "platform/host/simulated_pc.h"

namespace host {

namespace {

constexpr uint8_t nonSpecificEoi = 0x20;

enum TimeFunction : uint8_t {
    ReadTickCount = 0x00,
    SetTickCount = 0x01,
};

}  // namespace

void SimulatedPc::timerInterrupt(Registers&) {
    uint32_t ticks = tickCount() + 1;
    if (ticks >= bda::ticksPerDay) {
        ticks = 0;
        writeByte(bda::segment, bda::midnightFlag, 1);
    }
    writeWord(bda::segment, bda::tickCount, static_cast<uint16_t>(ticks));
    writeWord(bda::segment, bda::tickCount + 2, static_cast<uint16_t>(ticks >> 16));
    Registers userTick{};
    callInterrupt(0x1C, userTick);
    // As the BIOS does, the end-of-interrupt comes only after INT 1Ch has
    // returned: until then no other timer or keyboard interrupt arrives.
    sendEndOfInterrupt(nonSpecificEoi);
}

void SimulatedPc::timeOfDayService(Registers& registers) {
    switch (platform::highByte(registers.ax)) {
    case ReadTickCount: {
        const uint32_t ticks = tickCount();
        registers.cx = static_cast<uint16_t>(ticks >> 16);
        registers.dx = static_cast<uint16_t>(ticks);
        registers.ax = readByte(bda::segment, bda::midnightFlag);
        writeByte(bda::segment, bda::midnightFlag, 0);
        break;
    }
    case SetTickCount:
        writeWord(bda::segment, bda::tickCount, registers.dx);
        writeWord(bda::segment, bda::tickCount + 2, registers.cx);
        writeByte(bda::segment, bda::midnightFlag, 0);
        break;
    default:
        break;
    }
}

}  // namespace host
