#pragma once
// The quick motor initialisation of the main window ("&Quick initialize"):
// hand alignment, a test move that teaches the counting direction of the
// three position readings, the signs written and saved, the drive's own
// alignment, its sub-period values checked against the sub-period group, and
// the close loop behind its busy dialog. The main window's caption is the
// status line while it runs.
#include <cstdint>
#include <string>
#include <string_view>

#include "drive_link/parameter_table.h"

namespace drivara2 {

class Drivara2Host;
class ServoProcedures;

inline constexpr std::string_view kSensorFaultText = "- Not correct Hall sensor signales ! ";

class QuickInitialization {
 public:
  QuickInitialization(Drivara2Host& host, ServoProcedures& servo) : host_(host), servo_(servo) {}

  // Refused in pulse mode; runs Motor_Initial_Single otherwise.
  void mnuInitinalize_Motor_Single_Click();
  void Motor_Initial_Single();

 private:
  enum class Step { kHandAlignment, kEnd };
  // Steps 2 to 17 of one run; returns where to go on.
  Step FromHandAlignment();
  // Sends a line with a 10 s time-out (or `timeout`); false when it did not
  // go through, said once (a refusal naming the line; a dead line or a
  // time-out with the communication error box and the reset).
  bool Exchange(const std::string& line, std::int16_t timeout = 10);
  // The reply without its CR LF, and that cut at single blanks.
  std::string TrimmedReply() const;
  ParameterGroup SplitReply() const;
  void Caption(std::string_view text);

  Drivara2Host& host_;
  ServoProcedures& servo_;
};

}  // namespace drivara2
