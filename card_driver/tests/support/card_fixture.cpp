/*
 * Runs library calls against a recording driver that stands in for the kernel driver. SetUp
 * installs that driver and a message sink, OpenCard adds and opens a card, RunSteps checks calls
 * one by one, and TearDown undoes it all.
 */
#include "card_fixture.h"

#include "platform/message_sink.h"

namespace ravo_test {

int InitModel(std::uint32_t device, unsigned short card, RAVO_ISR_FUNCTION dda, RAVO_ISR_FUNCTION enc012,
              RAVO_ISR_FUNCTION enc345, RAVO_ISR_FUNCTION enc678, RAVO_ISR_FUNCTION rio0, RAVO_ISR_FUNCTION rio1,
              RAVO_ISR_FUNCTION adc, RAVO_ISR_FUNCTION lio, RAVO_ISR_FUNCTION pcl) {
  auto init = device == kSixAxisDevice ? RAVO6000_Init : RAVO4000_Init;
  return init(dda, enc012, enc345, enc678, rio0, rio1, adc, lio, pcl, card);
}

void RunSteps(RecordingDriver& driver, const std::vector<Step>& steps) {
  for (std::size_t i = 0; i < steps.size(); ++i) {
    // Only the log is cleared; library and card state carry over to the next step.
    driver.ClearLog();
    EXPECT_EQ(steps[i].call(), steps[i].result) << "step " << i;
    EXPECT_EQ(driver.ChipWrites(0), steps[i].writes) << "step " << i;
  }
}

void CardTest::SetUp() {
  driver_ = std::make_shared<RecordingDriver>();
  platform::kdrv::InstallKernelDriver(driver_);
  platform::SetMessageSink([this](const std::string& caption, const std::string& text) {
    std::lock_guard lock(messages_mutex_);
    messages_.emplace_back(caption, text);
  });
}

void CardTest::TearDown() {
  // Cards are closed while driver and sink are still in place. The sink captures this fixture, so
  // it must not outlive it.
  for (unsigned short card = 0; card < 12; ++card) RAVO_Close(card);
  platform::kdrv::InstallKernelDriver(nullptr);
  platform::SetMessageSink({});
}

void CardTest::OpenCard(std::uint32_t device, Mapping mapping) {
  driver_->AddCard(MarvekCard(device, 0, mapping));
  // A failed assert ends OpenCard only; the calling test goes on.
  ASSERT_EQ(InitModel(device, 0), 1);
  driver_->ClearLog();
}

std::vector<std::string> CardTest::Messages() const {
  std::lock_guard lock(messages_mutex_);
  std::vector<std::string> texts;
  for (const auto& [caption, text] : messages_) {
    EXPECT_EQ(caption, "Error");
    texts.push_back(text);
  }
  return texts;
}

}  // namespace ravo_test
