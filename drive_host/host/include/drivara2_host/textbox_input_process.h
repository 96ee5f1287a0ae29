#pragma once
// What the feed and gain boxes of the main window do with a confirmed entry:
// show it as a plain number and send it to the drive.
#include <cstdint>
#include <string>

#include "drivara2_host/drivara2_host.h"

namespace drivara2 {

class TextBox_Input_Process {
 public:
  explicit TextBox_Input_Process(Drivara2Host& host) : host_(host) {}

  // Feed velocity (element 1) or acceleration (element 2) of stand-alone
  // mode: a negative entry becomes 10 or 1; sent as "FA" with both values.
  // The table's FA group is not changed (the box texts are the working copy).
  // A line the drive refuses is said in a box naming it, and the box goes
  // back to what it held.
  void FA_Input_Process(const std::string& text, std::int16_t element);

  // Gain P, I or D (element 1..3) of axis 1..3 (KX, KY, KF). With parameters
  // loaded, an entry that is no number or negative takes the table's value,
  // and the keyword with elements 1..element goes to the drive; without them
  // only the box is rewritten. A line the drive refuses is said in a box
  // naming it, and the box and the table go back to what the drive holds.
  void Gain_Input_Process(const std::string& text, std::int16_t axis, std::int16_t element);

 private:
  // Sends the line; a failure is said once. True when the drive took it;
  // otherwise (refused, busy, a dead line) the entry goes back to what the
  // drive holds.
  bool SendTaken(const std::string& line);
  Drivara2Host& host_;
};

}  // namespace drivara2
