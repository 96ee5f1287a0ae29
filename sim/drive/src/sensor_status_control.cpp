/*
 * Carries out the control commands that set what the simulated sensors report, mostly by changing
 * the engine's SensorStatus in place. Each branch tests word, count and form together, so a
 * malformed command matches none and the empty result leaves the answer to the caller.
 */
#include "kerv_sim/sensor_status_control.h"

namespace kerv_sim {
namespace {

// Checks form only, so "1e999" passes, and holds trivially when no word is left from `first` on.
bool AllNumbers(const std::vector<std::string>& words, std::size_t first) {
  for (std::size_t i = first; i < words.size(); ++i)
    if (!IsNumber(words[i])) return false;
  return true;
}

}  // namespace

std::string SensorStatusControlHelp() {
  return "sensor CH OFFSET RATIO           what CL finds on channel 0..5 (X1A X1B X2A X2B YA YB)\n"
         "sub-period X1 X2 Y              what NP finds (NPS)\n"
         "signals V1 .. V6 | signals off  fixed answer of G\n"
         "codes X Y R                     error codes of DE\n"
         "homing X Y                      homing results of FR (1 success)\n"
         "persist-alarm TEXT|off          BF 0 cannot clear; bare CRs answer ALARM TEXT\n"
         "alarm-from-cr N                 ... from the Nth bare CR after BF 0 on\n";
}

// Needs at least one word, since at(0) throws otherwise, and `line` must be the text that `w` was
// split from.
std::optional<std::string> RunSensorStatusControl(DriveEngine& engine, const std::vector<std::string>& w,
                                                  std::string_view line) {
  SensorStatus& s = engine.Status();
  const std::string& cmd = w.at(0);
  if (cmd == "sensor" && w.size() == 4 && w[1].size() == 1 && w[1][0] >= '0' && w[1][0] <= '5' &&
      AllNumbers(w, 2)) {
    s.channels[static_cast<std::size_t>(w[1][0] - '0')] = {w[2], w[3]};
    return "sensor " + w[1] + " set\n";
  }
  if (cmd == "sub-period" && w.size() == 4 && AllNumbers(w, 1)) {
    s.sub_periods = {w[1], w[2], w[3]};
    return std::string("sub-periods set\n");
  }
  if (cmd == "signals" && w.size() == 2 && w[1] == "off") {
    s.fixed_signals.reset();
    return std::string("live signals\n");
  }
  // The six words may be any text; they are not checked as numbers.
  if (cmd == "signals" && w.size() == 7) {
    s.fixed_signals = std::array<std::string, 6>{w[1], w[2], w[3], w[4], w[5], w[6]};
    return std::string("signals fixed\n");
  }
  if (cmd == "codes" && w.size() == 4) {
    s.error_codes = {w[1], w[2], w[3]};
    return std::string("error codes set\n");
  }
  // Write stands last in the condition, so it runs only for a matching command. If it refuses the
  // values, the command counts as not recognised.
  if (cmd == "homing" && w.size() == 3 && engine.Parameters().Write("FR", {w[1], w[2]}))
    return std::string("homing results set\n");
  if (cmd == "persist-alarm" && w.size() >= 2) {
    // The text as typed after the command word.
    const std::size_t after = line.find(cmd) + cmd.size();
    // The second word guarantees a non-blank character here, so `start` is valid. Inner blanks
    // survive, and "off" switches the alarm off only when it stands alone: "off axis" is stored as
    // text.
    const std::size_t start = line.find_first_not_of(' ', after);
    s.persistent_alarm = w.size() == 2 && w[1] == "off" ? std::string() : std::string(line.substr(start));
    return "persistent alarm " + std::string(s.persistent_alarm.empty() ? "off" : "on") + "\n";
  }
  // Three digits at most keep stoi within 0 to 999.
  if (cmd == "alarm-from-cr" && w.size() == 2 && w[1].size() <= 3 &&
      w[1].find_first_not_of("0123456789") == std::string::npos) {
    s.alarm_from_cr = std::stoi(w[1]);
    return "alarm from bare CR " + w[1] + "\n";
  }
  return std::nullopt;
}

}  // namespace kerv_sim
