#pragma once
// The motion library on the simulated card, through the card driver and its
// interrupt thread, for tests of the library and of the programs built on it.
//
//   qmx_testing::SimulatedCardLibrary lib;           // lockstep card
//   ASSERT_EQ(lib.Open(), 0);                         // group 0: X..U on channels 0-3
//   QMX_LineX(1.0, 0);
//   ASSERT_TRUE(lib.RunUntilStopped());
//   lib.Card().OutputCounter(0);                      // 1000
//
// In lockstep the card runs only when the test advances it, or when a library
// wait sleeps (each 1 ms poll runs one card cycle): runs are deterministic. In
// real time the card's own clock thread runs it; waits are then bounded by
// card cycles, not by wall time.
//
// The fixture installs the simulated bus as the kernel driver and a message
// sink that records messages; the destructor closes the system, deletes the
// groups and removes both. One fixture lives at a time.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "QMXLPCI_50.h"
#include "marvek_sim/bus.h"

namespace qmx_testing {

// The record the library gives every channel until a caller stores one.
MACH_PARAM DefaultAxisRecord();
// The default record as tests take it: 3000 rpm (50 units per second at 1000
// pulses per unit), travel limits of +-1000 units, home mode 1.
MACH_PARAM TestAxisRecord();

enum class CardClock { kLockstep, kRealTime };

class SimulatedCardLibrary {
 public:
  explicit SimulatedCardLibrary(CardClock clock = CardClock::kLockstep,
                                const std::function<void(marvek_sim::BusConfig&)>& adjust = {});
  ~SimulatedCardLibrary();
  SimulatedCardLibrary(const SimulatedCardLibrary&) = delete;
  SimulatedCardLibrary& operator=(const SimulatedCardLibrary&) = delete;

  // Stores the record on channels 0-5 of card 0, creates group 0 with the
  // channels as X..W (-1 unused) and opens the system on card 0 with the
  // period: the result of QMX_InitSystem (or of the first call that failed).
  std::int32_t Open(const MACH_PARAM& record = TestAxisRecord(), std::vector<int> channels = {0, 1, 2, 3},
                    std::int32_t periodMs = 5, std::uint16_t cardType = QMX_CARD_PCI_4);

  // Lockstep: runs the card this many cycles; false when a handler hung. Real
  // time: waits until the card has run them.
  bool Advance(unsigned cycles);
  // Runs the card until `done` holds; false when it did not within `cycles`.
  bool RunUntil(const std::function<bool()>& done, unsigned cycles = 5000);
  bool RunUntilStopped(std::uint16_t group = 0, unsigned cycles = 5000);

  marvek_sim::Card& Card(int index = 0) { return bus_->card(static_cast<std::size_t>(index)); }
  marvek_sim::Bus& Bus() { return *bus_; }
  CardClock Clock() const { return clock_; }
  // "caption|text" of every message the library raised, oldest first.
  std::vector<std::string> Messages() const;

 private:
  CardClock clock_;
  std::shared_ptr<marvek_sim::Bus> bus_;
  mutable std::mutex messagesMutex_;
  std::vector<std::string> messages_;
};

}  // namespace qmx_testing
