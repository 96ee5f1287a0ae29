#pragma once
// The library opened on the fake card in lockstep (one group of four axes on
// channels 0-3 of card 0) for tests of the exports, with helpers that read the
// command records the exports queued.
#include <vector>

#include "QMXLPCI_50.h"
#include "library_fixture.h"

namespace qmx::test {

// An axis record that every test can take as it is: 1000 pulses per unit,
// 3000 rpm (50 units per second) and travel limits of +-1000 units.
MACH_PARAM PlainAxisRecord();

class ExportsTest : public LibraryTest {
 protected:
  // Stores PlainAxisRecord for channels 0-5 of card 0 (unless told otherwise
  // by `records` beforehand) and opens group 0 with X..U on channels 0-3.
  void OpenGroup(std::vector<int> channels = {0, 1, 2, 3});
  // Removes and returns every record queued on the group, oldest first. The
  // cycle does not run meanwhile: it runs only when the fake card ticks.
  std::vector<IPO_COMMAND> TakeQueued(int group = 0);
  IPO_COMMAND TakeLast(int group = 0);
  // Runs the cycle until the group reads stopped; fails the test otherwise.
  void Settle(int group = 0);
  // Runs the cycle until the group reads held; false when it never does.
  bool RunUntilHeld(int group = 0);

  static constexpr double kPulsesPerUnit = 1000.0;
};

}  // namespace qmx::test
