// The BIOS keyboard: key words for each shift state, the buffer, INT 16h.
#include <gtest/gtest.h>

#include "platform/host/simulated_pc.h"
#include "platform/host/tests/engine_handler_stubs.h"

namespace host {
namespace {

class KeyboardTest : public ::testing::Test {
protected:
    void SetUp() override {
        stubs::clearHandlers();
        pc.reset();
    }
    SimulatedPc& pc = SimulatedPc::instance();
};

TEST_F(KeyboardTest, KeyAloneIsStoredAsItsWord) {
    pc.tapKey(Key::A);
    pc.run();
    EXPECT_EQ(pc.bufferedKeys(), std::vector<uint16_t>{0x1E61});
}

}  // namespace
}  // namespace host
