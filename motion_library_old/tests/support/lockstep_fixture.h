#pragma once
// The library over the simulated card in lockstep: every 1 ms poll-sleep
// runs one card cycle, so waits and time-outs are exact and instant.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Pelmor.h"
#include "marvek_sim/bus.h"

namespace pelmor::test {

class LockstepTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Installs a bus of the given cards (four-axis by default).
  void Install(std::vector<marvek_sim::CardModel> models = {marvek_sim::CardModel::FourAxis},
               marvek_sim::TimeMode mode = marvek_sim::TimeMode::Lockstep);
  // One four-axis card on its own clock.
  void InstallRealTime() { Install({marvek_sim::CardModel::FourAxis}, marvek_sim::TimeMode::RealTime); }
  std::int32_t Open(double period = 5.0, std::uint16_t cards = 1, std::uint16_t type = QMX_CARD_PCI_4);
  marvek_sim::Card& Card(int k = 0) { return bus_->card(k); }
  bool Advance(unsigned cycles) { return bus_->Advance(cycles); }

  std::shared_ptr<marvek_sim::Bus> bus_;
  std::vector<std::string> messages_;
};

}  // namespace pelmor::test
