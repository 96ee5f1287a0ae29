#pragma once
// A fresh library on the fake card, with the straight-move interpolators and a
// recording message sink.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QMXLPCI_50.h"
#include "fake_card.h"
#include "library_state.h"
#include "straight_moves.h"

namespace qmx::test {

class LibraryTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Opens one card of the type with a group mapping the given channels as X..W
  // (-1 unused); returns the result of QMX_InitSystem.
  std::int32_t Open(std::uint16_t cardType = QMX_CARD_PCI_4, std::vector<int> channels = {0, 1, 2, 3},
                    std::int32_t periodMs = 5);
  // A line of group 0 to the machine-unit targets at `speed` units per second.
  std::int32_t QueueLine(std::vector<double> target, double speed = 10.0, int group = 0);
  std::int32_t QueueDwell(double ms, int group = 0);
  void Cycles(unsigned n) { card.Tick(n); }
  // Runs cycles until the group reads stopped; false when it did not within `limit`.
  bool RunUntilStopped(int group = 0, unsigned limit = 5000);

  FakeCard card;
  StraightMoves moves;
  std::vector<std::string> messages;
};

}  // namespace qmx::test
