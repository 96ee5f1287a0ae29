#pragma once
// Fixture of the card driver tests: a fresh recording kernel driver installed
// for each test, the library's messages captured, and every card closed after.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "RAVODrv.h"
#include "recording_driver.h"

namespace ravo_test {

using Writes = std::vector<std::pair<std::uint32_t, std::uint16_t>>;

// The init call of the model with the given PCI device ID.
int InitModel(std::uint32_t device, unsigned short card, RAVO_ISR_FUNCTION dda = nullptr,
              RAVO_ISR_FUNCTION enc012 = nullptr, RAVO_ISR_FUNCTION enc345 = nullptr,
              RAVO_ISR_FUNCTION enc678 = nullptr, RAVO_ISR_FUNCTION rio0 = nullptr, RAVO_ISR_FUNCTION rio1 = nullptr,
              RAVO_ISR_FUNCTION adc = nullptr, RAVO_ISR_FUNCTION lio = nullptr, RAVO_ISR_FUNCTION pcl = nullptr);

// One call with its expected result and the chip writes it alone makes.
struct Step {
  std::function<int()> call;
  int result;
  Writes writes;
};
void RunSteps(RecordingDriver& driver, const std::vector<Step>& steps);

class CardTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Installs one card of the model on bus 0, opens it as card 0 and forgets
  // the register accesses of the open.
  void OpenCard(std::uint32_t device = kFourAxisDevice, Mapping mapping = Mapping::Memory);

  std::vector<std::string> Messages() const;  // texts; every caption must be "Error"
  Writes ChipWrites() const { return driver_->ChipWrites(0); }

  std::shared_ptr<RecordingDriver> driver_;

 private:
  mutable std::mutex messages_mutex_;
  std::vector<std::pair<std::string, std::string>> messages_;
};

}  // namespace ravo_test
