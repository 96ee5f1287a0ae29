#pragma once
// The sensor-signal monitor (frmMonitor_ADCDisplay): asks the drive for its
// six raw position-sensor signals ("G") again and again, without a pause,
// and shows each poll's values, those outside a 12-bit converter's range in
// red. Stop and closing the window end a waiting poll at once.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "drivara2_host/drivara2_host.h"
#include "drivara2_host/form_state.h"
#include "drive_setup/text_colour.h"

namespace drivara2::setup {

// Index 0 the echoed command, 1..6 the signals X1 A, X1 B, X2 A, X2 B, Y A, Y B.
using SignalTokens = std::array<std::string, 7>;

// Stores the reply's blank-terminated tokens from index 0 on (empty tokens
// are skipped; text after the last blank is never taken; CR and LF are
// ordinary characters); entries past the last token keep what they held.
// Returns how many were stored.
std::size_t StoreBlankTerminatedTokens(std::string_view reply, SignalTokens& tokens);

// A 12-bit signed converter reading.
bool SignalInRange(double value);

// Seconds a poll waits for its reply.
inline constexpr std::int16_t kSignalPollSeconds = 5;

class SensorSignalMonitor {
 public:
  explicit SensorSignalMonitor(Drivara2Host& host);

  FormState& form() { return form_; }
  TextColour Colour(std::string_view label) const;
  const SignalTokens& Tokens() const { return tokens_; }

  void Form_Load();
  // The polling loop; returns when polling has stopped.
  void cmdG_Click();
  void cmdSTOP_Click();
  // Ends a poll in progress; never refuses.
  bool Form_Unload();
  // One poll: 0 values shown or wait abandoned, -1 time-out.
  std::int16_t G_Read();
  void G_Display();
  bool Polling() const { return polling_; }

  std::function<void()> on_changed;

 private:
  void Changed();

  Drivara2Host& host_;
  FormState form_;
  std::map<std::string, TextColour, std::less<>> colours_;
  SignalTokens tokens_;
  std::int16_t stop_ = kFalse;
  std::int16_t unloading_ = kFalse;
  std::int16_t timed_out_ = kFalse;
  bool polling_ = false;
};

}  // namespace drivara2::setup
