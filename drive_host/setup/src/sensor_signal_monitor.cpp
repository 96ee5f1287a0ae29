/*
 * Polls the drive for six position signals and shows them until the user stops, the page unloads
 * or an exchange fails. The loop runs inside the start button's handler and pumps events itself,
 * which is how a stop click or an unload gets through. Those two only set flags, which both the
 * loop and the wait for a reply watch. Each reply is split into tokens that last between polls,
 * and the labels are painted from them.
 */
#include "drive_setup/sensor_signal_monitor.h"

#include "drive_setup/parameter_page.h"
#include "platform/event_pump.h"
#include "platform/number_text.h"

namespace drivara2::setup {

using platform::ui::MessageIcon;

// A token is stored only when a blank follows it. "G 5 -7 " with its CR LF gives "G", "5" and
// "-7", while the CR LF, with no blank after it, is dropped. Runs of blanks make no empty tokens,
// and storing stops when the array is full. Entries past the returned count keep their earlier
// text.
std::size_t StoreBlankTerminatedTokens(std::string_view reply, SignalTokens& tokens) {
  std::size_t stored = 0;
  std::string current;
  for (char c : reply) {
    if (stored == tokens.size()) break;
    if (c != ' ') {
      current += c;
    } else if (!current.empty()) {
      tokens[stored++] = std::move(current);
      current.clear();
    }
  }
  return stored;
}

bool SignalInRange(double value) { return value >= -2048 && value <= 2047; }

SensorSignalMonitor::SensorSignalMonitor(Drivara2Host& host) : host_(host) {
  form_.Declare({"cmdG", "cmdSTOP"});
  form_.caption = "Position sensor signals";
  for (int i = 1; i <= 6; ++i) {
    const std::string label = "labG_P" + std::to_string(i);
    form_.Declare(label);
    form_[label].text = "0";
  }
}

TextColour SensorSignalMonitor::Colour(std::string_view label) const {
  const auto it = colours_.find(label);
  return it == colours_.end() ? TextColour::kButtonText : it->second;
}

void SensorSignalMonitor::Form_Load() {
  form_["cmdSTOP"].enabled = false;
  // Cleared so that a page opened again can poll; left set, it would end the loop on its first
  // pass.
  unloading_ = kFalse;
  Changed();
}

void SensorSignalMonitor::cmdG_Click() {
  if (host_.ParametersLoaded == kFalse) {
    host_.Box(kReloadMessage, MessageIcon::Exclamation);
    return;
  }
  form_["cmdG"].enabled = false;
  form_["cmdSTOP"].enabled = true;
  stop_ = kFalse;
  polling_ = true;
  Changed();
  for (;;) {
    // Events come before the test, so a stop or unload delivered here prevents another poll.
    platform::PumpEventsOnce();
    if (unloading_ == kTrue || stop_ == kTrue) break;
    if (G_Read() != 0) break;
  }
  polling_ = false;
  form_["cmdG"].enabled = true;
  form_["cmdSTOP"].enabled = false;
  Changed();
}

void SensorSignalMonitor::cmdSTOP_Click() { stop_ = kTrue; }

// Returns -1 only for a failed exchange. A poll given up because of a flag returns 0, and the loop
// then ends when it tests that flag.
std::int16_t SensorSignalMonitor::G_Read() {
  timed_out_ = kFalse;
  const platform::PeerResult result = host_.link().Exchange(
      "G\r", kSignalPollSeconds,
      PageWait([this] { return unloading_ == kTrue || stop_ == kTrue; }));
  // Stopped by the page: nothing to say.
  if (result.outcome == platform::PeerOutcome::kAbandoned) return 0;
  if (!result.ok()) {
    timed_out_ = result.LineFault() ? kTrue : kFalse;
    // Called for the host's handling of the failure; the result is already known to be bad.
    host_.ExchangeTaken("G\r", result);
    return -1;
  }
  StoreBlankTerminatedTokens(host_.link().ReplyText(), tokens_);
  G_Display();
  return 0;
}

// Token 0 is the reply's first word, so label n takes token n.
void SensorSignalMonitor::G_Display() {
  for (std::size_t i = 1; i <= 6; ++i) {
    // No poll has brought this value yet: the label keeps what it shows.
    if (tokens_[i].empty()) continue;
    const std::string label = "labG_P" + std::to_string(i);
    colours_[label] = SignalInRange(platform::LeadingNumberValue(tokens_[i])) ? TextColour::kButtonText
                                                                              : TextColour::kRed;
    form_[label].text = tokens_[i];
  }
  Changed();
}

// Never holds the page open. The link's timer is stopped and the link returned to idle, then the
// flag ends a poll loop that may still be running further up the stack.
bool SensorSignalMonitor::Form_Unload() {
  DriveLink& link = host_.link();
  link.EnableCommandTimer(false);
  if (link.ReceiveMode() != receive_mode::kIdle) link.ReturnToIdle();
  unloading_ = kTrue;
  return false;
}

void SensorSignalMonitor::Changed() {
  if (on_changed) on_changed();
}

}  // namespace drivara2::setup
