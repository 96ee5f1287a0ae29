// The card driver on the VFIO backend: the open's messages are the card
// driver's own, whatever VFIO refuses, and a failed open or a close leaves no
// descriptor or mapping behind.
#include <gtest/gtest.h>
#include <linux/vfio.h>

#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include "RAVODrv.h"
#include "platform/message_sink.h"
#include "vfio_rig.h"

namespace platform::vfio::testing {
namespace {

const std::string kCard = "0000:02:04.0";

class CardDriverOnVfio : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::SetMessageSink([this](const std::string&, const std::string& text) { messages_.push_back(text); });
    platform::kdrv::InstallKernelDriver(rig_.driver);
  }
  void TearDown() override {
    // Runs while the driver is still installed and rig_ still exists. Tests that closed the card
    // themselves, or never had one open, pass through here as well, so the result is not checked.
    RAVO_Close(0);
    platform::kdrv::InstallKernelDriver(nullptr);
    // The sink captures this fixture, so it has to be replaced before the fixture is destroyed.
    platform::SetMessageSink({});
  }
  static int Init() { return RAVO4000_Init(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0); }

  VfioRig rig_;
  std::vector<std::string> messages_;
};

TEST_F(CardDriverOnVfio, RefusalsShowTheCardDriversMessagesAndReleaseEverything) {
  struct Case {
    const char* what;
    std::function<void(VfioRig&)> arrange;
    const char* message;
  };
  // Each case arranges one refusal and names the single message the open must give for it. A held
  // group and a held device share one message.
  const Case cases[] = {
      {"VFIO not reachable", [](VfioRig& r) { r.vfio->FailOpen(std::string(kDevRoot) + "/vfio/vfio", EACCES); },
       "Cannot open this Marvek card !\n"},
      {"group held by another process", [](VfioRig& r) { r.vfio->SetGroupHeldElsewhere(1); },
       "Could not lock this Marvek card, already in use !\n"},
      {"device held by another process", [](VfioRig& r) { r.vfio->SetDeviceHeldElsewhere(kCard); },
       "Could not lock this Marvek card, already in use !\n"},
      {"no interrupt", [](VfioRig& r) { r.sysfs.WriteConfig(kCard, 0x3D, 1, 0); },
       "Card does not have all items expected for this Marvek card !\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh rig for each case keeps a fault arranged in one from reaching the next; its driver
    // replaces the fixture's.
    VfioRig rig;
    rig.AddCard(kCard, 1, 0);
    c.arrange(rig);
    platform::kdrv::InstallKernelDriver(rig.driver);
    messages_.clear();
    EXPECT_EQ(Init(), 0);
    EXPECT_EQ(messages_, std::vector<std::string>{c.message});
    EXPECT_EQ(rig.vfio->LiveDescriptors(), 0);
    EXPECT_EQ(rig.vfio->LiveMappings(), 0);
  }
}

TEST_F(CardDriverOnVfio, ACardWhoseInterruptCannotBeEnabledStaysOpenWithout) {
  rig_.AddCard(kCard, 1, 0);
  // Refuses the request that arms the interrupt. The open must still return 1 and show no message.
  rig_.vfio->FailRequest(VFIO_DEVICE_SET_IRQS, EINVAL);
  EXPECT_EQ(Init(), 1);
  EXPECT_TRUE(messages_.empty());
  EXPECT_FALSE(rig_.vfio->InterruptArmed(kCard));
  EXPECT_EQ(rig_.vfio->Peek(kCard, 2, 0x06, 2), 3);  // the open went on to its end
  // Closed here and not left to TearDown, so that the counts below can be expected to be zero.
  EXPECT_EQ(RAVO_Close(0), 1);
  EXPECT_EQ(rig_.vfio->LiveDescriptors(), 0);
  EXPECT_EQ(rig_.vfio->LiveMappings(), 0);
}

TEST_F(CardDriverOnVfio, AVanishedCardEndsItsInterruptThreadAndStillCloses) {
  rig_.AddCard(kCard, 1, 0);
  ASSERT_EQ(Init(), 1);
  ASSERT_TRUE(rig_.vfio->InterruptArmed(kCard));
  rig_.vfio->Vanish(kCard);
  // The timed-out poll stands for a quiet line: without an interrupt to wake it, the waiting
  // thread gets a chance to notice that the card is gone.
  rig_.vfio->TimeOutPolls(1);
  EXPECT_EQ(RAVO_Close(0), 1);
  EXPECT_EQ(rig_.vfio->LiveDescriptors(), 0);
  EXPECT_EQ(rig_.vfio->LiveMappings(), 0);
}

}  // namespace
}  // namespace platform::vfio::testing
