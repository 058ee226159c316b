// I/O ports as programs see them: the interrupt controllers (20h, 21h and
// the slave's A0h, A1h), the
// keyboard controller (60h, 64h), the system control port with the speaker
// gate (61h), the timer (40h-43h) and the video status ports (3DAh, 3BAh)
// with their vertical retrace bit.
#include "platform/host/simulated_pc.h"

namespace host {

namespace {

constexpr uint16_t picCommand = 0x20;
constexpr uint16_t picMask = 0x21;
constexpr uint16_t slaveCommand = 0xA0;
constexpr uint16_t slaveMaskPort = 0xA1;
constexpr uint16_t keyboardDataPort = 0x60;
constexpr uint16_t systemControlPort = 0x61;
constexpr uint16_t keyboardStatusPort = 0x64;
constexpr uint16_t colourStatusPort = 0x3DA;
constexpr uint16_t monoStatusPort = 0x3BA;

constexpr uint8_t eoiCommandBits = 0x20;  // OCW2 with the EOI bit
constexpr uint8_t ocw2Mask = 0x18;        // zero in OCW2
constexpr uint8_t ocw3Bits = 0x08;        // of ocw2Mask, set in OCW3
constexpr uint8_t ocw3ReadRegister = 0x02;  // OCW3: select the register to read
constexpr uint8_t ocw3InService = 0x01;     //   with it: in-service, not request
// The request register: the simulation raises each interrupt as soon as it
// is requested, so nothing is ever left waiting in it.
constexpr uint8_t noRequests = 0;
constexpr uint8_t speakerBits = 0x03;     // timer 2 gate and speaker data
constexpr uint8_t refreshToggle = 0x10;
constexpr uint8_t retraceBits = 0x09;     // vertical retrace and display disabled
constexpr uint8_t keyboardIdle = 0x1C;    // nothing to read, ready for commands
constexpr uint8_t monochromeTextMode = 7;
constexpr uint8_t noAdapter = 0xFF;       // an open bus
constexpr uint8_t outputBufferFull = 0x01;  // a byte waits at port 60h

}  // namespace

uint8_t SimulatedPc::readPort(uint16_t port) {
    ++portReads_[port];
    switch (port) {
    case picCommand:
        return masterReadsInService_ ? picInService_ : noRequests;
    case picMask:
        return picMask_;
    case slaveCommand:
        return slaveReadsInService_ ? slaveInService_ : noRequests;
    case slaveMaskPort:
        return slaveMask_;
    case keyboardDataPort:
        if (byteArriving_) {
            // The byte came after the status read: this read takes it.
            byteArriving_ = false;
            keyboardData_ = script_.front().scanCode;
            script_.pop_front();
            keyboardDataFull_ = false;
            return keyboardData_;
        }
        if (keyboardDataFull_ && controllerRefillsOnRead_ && !script_.empty() &&
            script_.front().kind == EventKind::ScanCode) {
            // The byte read is gone; the next one takes its place at once.
            const uint8_t read = keyboardData_;
            keyboardData_ = script_.front().scanCode;
            script_.pop_front();
            return read;
        }
        keyboardDataFull_ = false;
        return keyboardData_;
    case systemControlPort:
        // Bit 4 follows the memory refresh, so delay loops see it move.
        systemControl_ = static_cast<uint8_t>(systemControl_ ^ refreshToggle);
        return systemControl_;
    case keyboardStatusPort:
        byteArriving_ = byteArrivesAfterStatusRead_ && !keyboardDataFull_ && !interruptFlag_ && !script_.empty() &&
                        script_.front().kind == EventKind::ScanCode;
        return static_cast<uint8_t>(keyboardIdle | (keyboardDataFull_ ? outputBufferFull : 0));
    case colourStatusPort:
    case monoStatusPort:
        // One adapter, the one the video mode says: the other's status
        // port is not there and reads FFh, its retrace bit stuck set.
        if ((port == monoStatusPort) != (videoMode() == monochromeTextMode)) return noAdapter;
        switch (retraceSignal_) {
        case RetraceSignal::Toggling:
            retraceBit_ = !retraceBit_;
            return retraceBit_ ? retraceBits : 0;
        case RetraceSignal::StuckLow:
            return 0;
        case RetraceSignal::StuckHigh:
            return retraceBits;
        }
        return 0;
    default:
        return noAdapter;  // nothing answers
    }
}

void SimulatedPc::writePort(uint16_t port, uint8_t value) {
    portWrites_.emplace_back(port, value);
    switch (port) {
    case picCommand:
    case slaveCommand:
        if ((value & ocw2Mask) == 0 && (value & eoiCommandBits) != 0) {
            ++programEoiCount_;
            if (port == picCommand) {
                sendEndOfInterrupt(value);
            } else {
                sendSlaveEndOfInterrupt(value);
            }
        } else if ((value & ocw2Mask) == ocw3Bits && (value & ocw3ReadRegister) != 0) {
            (port == picCommand ? masterReadsInService_ : slaveReadsInService_) = (value & ocw3InService) != 0;
        }
        break;
    case picMask:
        picMask_ = value;
        break;
    case slaveMaskPort:
        slaveMask_ = value;
        break;
    case systemControlPort:
        if ((systemControl_ & speakerBits) != speakerBits && (value & speakerBits) == speakerBits) {
            ++speakerBeepCount_;
        }
        systemControl_ = value;
        break;
    default:
        break;
    }
}

}  // namespace host
