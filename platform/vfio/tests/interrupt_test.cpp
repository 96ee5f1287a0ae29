// INTx through an eventfd: each interrupt runs the description's acknowledge
// program and unmasks the line; a stop or a vanished card ends the wait.
#include <gtest/gtest.h>
#include <linux/vfio.h>

#include <cerrno>
#include <thread>

#include "vfio_rig.h"

namespace platform::vfio::testing {
namespace {
namespace kd = platform::kdrv;
using Strings = std::vector<std::string>;

const std::string kCard = "0000:02:04.0";

class VfioInterrupt : public ::testing::Test {
 protected:
  void SetUp() override {
    rig_.AddCard(kCard, 1, 0);
    // Bus 2, slot 4, function 0 is the card named 0000:02:04.0.
    card_ = Register(*rig_.driver, {2, 4, 0});
    ASSERT_NE(card_.card, 0u);
    // 0x43 is 0x40 (bit 6) plus 0x03, so clearing bit 6 leaves the 0x03 that the second
    // acknowledge command writes.
    rig_.vfio->Poke(kCard, 1, 0x4C, 1, 0x43);
    // What the card driver asks for: read the bridge byte, write it back with bit 6 clear.
    const std::uint64_t csr = card_.Item(kd::ItemType::Io).port_address + 0x4C;
    ack_[0] = {csr, kd::TransferCommand::ReadPortByte, 1, 0, 0, 0};
    ack_[1] = {csr, kd::TransferCommand::WritePortByte, 1, 0, 0, 0x03};
    description_.interrupt_handle = card_.Item(kd::ItemType::Interrupt).interrupt_handle;
    description_.options = kd::kIntLevelSensitive | kd::kIntCopyResults;
    description_.ack_commands = ack_;
    description_.ack_count = 2;
    // Taken after registration, so it already counts the card's own descriptors; what an enable
    // opens comes on top of it.
    baseline_ = rig_.vfio->LiveDescriptors();
  }
  kd::DriverHandle& handle() { return *card_.handle; }

  VfioRig rig_;
  Registered card_;
  kd::Transfer ack_[2];
  kd::InterruptDescription description_;
  int baseline_ = 0;
};

TEST_F(VfioInterrupt, EachInterruptRunsTheAcknowledgeProgramThenUnmasks) {
  ASSERT_TRUE(handle().IntEnable(description_));
  // Drops what enabling did, so that the log compared below holds the work of one interrupt alone.
  rig_.vfio->ClearLog(kCard);
  ASSERT_TRUE(rig_.vfio->RaiseInterrupt(kCard));
  handle().IntWait(description_);
  EXPECT_EQ(description_.stopped, kd::kIntRunning);
  EXPECT_EQ(description_.count, 1u);
  EXPECT_EQ(description_.lost, 0u);
  EXPECT_EQ(ack_[0].data, 0x43u);  // results copied back
  EXPECT_EQ(rig_.vfio->Peek(kCard, 1, 0x4C, 1), 0x03);
  // The unmask has to come last. The line is level sensitive, so unmasking it before the card is
  // acknowledged would let the same interrupt fire again.
  EXPECT_EQ(rig_.vfio->Log(kCard), (Strings{"read 1 4c 1", "write 1 4c 1 3", "unmask"}));

  // Two more before the waiter looked: counted, one of them lost.
  rig_.vfio->ClearLog(kCard);
  // A value other than the earlier 0x43 shows that the result comes from a new read and is not
  // left over in ack_[0].
  rig_.vfio->Poke(kCard, 1, 0x4C, 1, 0x47);
  // An eventfd adds up its signals, so a single wait takes both. The count goes from 1 to 3 and
  // one is lost, while the acknowledge program and the unmask run just once.
  ASSERT_TRUE(rig_.vfio->RaiseInterrupt(kCard, 2));
  handle().IntWait(description_);
  EXPECT_EQ(description_.stopped, kd::kIntRunning);
  EXPECT_EQ(description_.count, 3u);
  EXPECT_EQ(description_.lost, 1u);
  EXPECT_EQ(ack_[0].data, 0x47u);
  EXPECT_EQ(rig_.vfio->Log(kCard), (Strings{"read 1 4c 1", "write 1 4c 1 3", "unmask"}));
}

TEST_F(VfioInterrupt, AQuietLineOnAPresentCardWaitsAgain) {
  ASSERT_TRUE(handle().IntEnable(description_));
  // Makes one poll time out without waiting for it. The card still answers, so the wait asks to be
  // called again instead of reporting a stop.
  rig_.vfio->TimeOutPolls(1);
  handle().IntWait(description_);
  EXPECT_EQ(description_.stopped, kd::kIntWaitAgain);
  EXPECT_EQ(description_.count, 0u);
}

TEST_F(VfioInterrupt, AFailedEnableLeavesNothingArmedOrOpen) {
  rig_.vfio->FailRequest(VFIO_DEVICE_SET_IRQS, EINVAL);  // an unmaskable line that is shared
  EXPECT_FALSE(handle().IntEnable(description_));
  EXPECT_FALSE(rig_.vfio->InterruptArmed(kCard));
  // Compared with the baseline and not with zero, because the card itself stays registered.
  EXPECT_EQ(rig_.vfio->LiveDescriptors(), baseline_);
  // Waiting without an enabled interrupt must report a stop, so that a loop that waits until
  // stopped comes to its end.
  handle().IntWait(description_);
  EXPECT_EQ(description_.stopped, kd::kIntStopped);
}

TEST_F(VfioInterrupt, ACardWithoutInterruptsCannotEnable) {
  VfioRig rig;
  rig.sysfs.Add(MarvekFunction(kCard, kFourAxis, 1, 0));
  rig.vfio->AddGroup(1);
  // The sysfs entry still gives the card an interrupt item, so registration succeeds and the
  // handle below exists; only VFIO's side has no interrupt, and the enable is where that shows.
  rig.vfio->AddDevice(kCard, 1, kVendor, kFourAxis, {{1, 0x80, false}, {2, 0x200, true}}, 0);
  Registered r = Register(*rig.driver, {2, 4, 0});
  ASSERT_NE(r.card, 0u);
  description_.interrupt_handle = r.Item(kd::ItemType::Interrupt).interrupt_handle;
  const int before = rig.vfio->LiveDescriptors();
  EXPECT_FALSE(r.handle->IntEnable(description_));
  EXPECT_EQ(rig.vfio->LiveDescriptors(), before);
}

TEST_F(VfioInterrupt, DisableEndsAWaitInProgress) {
  ASSERT_TRUE(handle().IntEnable(description_));
  // The waiter gets its own copy, since IntWait writes its results into the description while this
  // thread passes the other one to IntDisable.
  kd::InterruptDescription waiting = description_;
  std::thread waiter([&] {
    // A quiet spell returns kIntWaitAgain, which is not the end; only another state leaves the
    // loop.
    do handle().IntWait(waiting);
    while (waiting.stopped == kd::kIntWaitAgain);
  });
  // This may run before the waiter's first IntWait or in the middle of one. Both orders must end
  // in kIntStopped, or the join would hang.
  handle().IntDisable(description_);
  waiter.join();
  EXPECT_EQ(waiting.stopped, kd::kIntStopped);
  EXPECT_FALSE(rig_.vfio->InterruptArmed(kCard));
  handle().UnregisterCard(card_.card);
  EXPECT_EQ(rig_.vfio->LiveDescriptors(), 0);
  EXPECT_EQ(rig_.vfio->LiveMappings(), 0);
}

TEST_F(VfioInterrupt, AVanishedCardEndsTheWait) {
  // Found by its configuration space when the line stays quiet.
  ASSERT_TRUE(handle().IntEnable(description_));
  rig_.vfio->Vanish(kCard);
  // The same quiet line as on a present card, but here the check of the card fails, so the result
  // is a stop and not another wait.
  rig_.vfio->TimeOutPolls(1);
  handle().IntWait(description_);
  EXPECT_EQ(description_.stopped, kd::kIntStopped);
  handle().IntWait(description_);  // and it stays stopped
  EXPECT_EQ(description_.stopped, kd::kIntStopped);
  handle().UnregisterCard(card_.card);
  EXPECT_EQ(rig_.vfio->LiveDescriptors(), 0);
}

TEST_F(VfioInterrupt, ACardThatVanishesAtAnInterruptEndsTheWait) {
  // Its requests fail with ENODEV.
  ASSERT_TRUE(handle().IntEnable(description_));
  ASSERT_TRUE(rig_.vfio->RaiseInterrupt(kCard));
  // The interrupt is already pending when the card goes, so it is still counted once; the failure
  // comes from the requests that answer it.
  rig_.vfio->Vanish(kCard);
  handle().IntWait(description_);
  EXPECT_EQ(description_.stopped, kd::kIntStopped);
  EXPECT_EQ(description_.count, 1u);
}

}  // namespace
}  // namespace platform::vfio::testing
