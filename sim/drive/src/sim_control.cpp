/*
 * Interprets one line of operator input and applies it to a DriveEngine: firmware mode, faults in
 * the answers, procedure settings, shortened groups and the command log. The line is split into
 * words for matching, while free text is cut from the original line so that its blanks survive.
 * Handlers for sensors, captures, compensation and sensor status are tried in turn, each returning
 * an empty optional when it does not take the command. The first answer ends the search, so the
 * order of the tests decides who answers.
 */
#include "kerv_sim/sim_control.h"

#include <sstream>

#include "kerv_sim/capture_control.h"
#include "kerv_sim/compensation_control.h"
#include "kerv_sim/sensor_status_control.h"

namespace kerv_sim {
namespace {

// Leaves *value alone when the word is neither on nor off, and accepts lower case only.
bool ParseOnOff(const std::string& word, bool* value) {
  if (word == "on") *value = true;
  else if (word == "off") *value = false;
  else return false;
  return true;
}

// As with the other parsers here, the target is written only on success.
bool ParseOutcome(const std::string& word, Outcome* outcome) {
  if (word == "ok") *outcome = Outcome::kOk;
  else if (word == "bad") *outcome = Outcome::kBad;
  else if (word == "err") *outcome = Outcome::kErr;
  else if (word == "sensor") *outcome = Outcome::kSensorFault;
  else return false;
  return true;
}

// Nine digits reach at most 999999999, which fits 32 bits and keeps stoul from throwing. Signs and
// fractions are refused.
bool ParseMs(const std::string& word, std::uint32_t* ms) {
  if (word.empty() || word.size() > 9 || word.find_first_not_of("0123456789") != std::string::npos)
    return false;
  *ms = static_cast<std::uint32_t>(std::stoul(word));
  return true;
}

// The rest of the line after the first word, as typed.
std::string Rest(std::string_view line) {
  const std::size_t start = line.find_first_not_of(' ');
  if (start == std::string_view::npos) return {};
  const std::size_t blank = line.find(' ', start);
  // Drops exactly one blank after the first word, so further ones belong to the text: "alarm  E1"
  // with two blanks gives " E1". A line of one word gives an empty text.
  return blank == std::string_view::npos ? std::string() : std::string(line.substr(blank + 1));
}

}  // namespace

std::string ControlHelp() {
  return "monitor | main                  boot monitor or main firmware\n"
         "mute on|off                     send nothing, not even the echo\n"
         "delay MS                        answers come MS later (0: at once)\n"
         "garble on|off                   corrupt the answers\n"
         "drop-prompt on|off              answers end without '>'\n"
         "extra-before TEXT | extra-after TEXT | extra off\n"
         "                                text around the prompt\n"
         "alarm TEXT                      print ALARM TEXT now\n"
         "sensors X1 X2 Y                 mounting of each position sensor, 1 or -1\n"
         "ff-offset X1 X2 Y               \"FF\" minus NPS after an alignment\n"
         "duration FX1|GS|SL|NP|CL MS     procedure length\n"
         "outcome FX1|GS|SL|NP|CL ok|bad|err|sensor\n"
         "answer FX1|GS|SL|NP|CL TEXT|off  text answered at the end\n"
         "abort-answer FX1|GS|SL|NP|CL TEXT|off\n"
         "                                text answered when a bare CR aborts it\n"
         "short KEYWORD N                 the group keeps only its first N values\n"
         "log                             command lines received\n" +
         SensorStatusControlHelp() + CaptureControlHelp() + CompensationControlHelp() +
         "quit\n";
}

// An empty line gets an empty answer. `quit` may be null and is written only by the quit command,
// so the caller has to set it to false beforehand.
std::string RunControlCommand(DriveEngine& engine, std::string_view line, bool* quit) {
  const std::vector<std::string> w = SplitWords(line);
  if (w.empty()) return {};
  const std::string& cmd = w[0];
  // A reference, so the assignments below take effect in the engine at once.
  FaultInjection& f = engine.Faults();
  bool on = false;
  std::uint32_t ms = 0;
  Outcome outcome{};

  if (cmd == "help") return ControlHelp();
  // RunSensorControl claims its command words even with wrong arguments and answers with the usage
  // or the bad value, so such a line ends here.
  if (std::optional<std::string> sensor = RunSensorControl(engine, w)) return *sensor;
  if (std::optional<std::string> capture = RunCaptureControl(engine, w)) return *capture;
  if (std::optional<std::string> tables = RunCompensationControl(engine, w)) return *tables;
  if (cmd == "quit") {
    if (quit) *quit = true;
    return "bye\n";
  }
  if (cmd == "monitor" && w.size() == 1) {
    engine.EnterBootMonitor();
    return "boot monitor running\n";
  }
  if (cmd == "main" && w.size() == 1) {
    engine.EnterMainFirmware();
    return "main firmware running\n";
  }
  // Parsing is part of the condition: "mute maybe" matches no branch and ends at the
  // unknown-command answer.
  if (cmd == "mute" && w.size() == 2 && ParseOnOff(w[1], &on)) {
    f.mute = on;
    return std::string("mute ") + w[1] + "\n";
  }
  if (cmd == "garble" && w.size() == 2 && ParseOnOff(w[1], &on)) {
    f.garble = on;
    return std::string("garble ") + w[1] + "\n";
  }
  if (cmd == "drop-prompt" && w.size() == 2 && ParseOnOff(w[1], &on)) {
    f.drop_prompt = on;
    return std::string("drop-prompt ") + w[1] + "\n";
  }
  if (cmd == "delay" && w.size() == 2 && ParseMs(w[1], &ms)) {
    f.reply_delay_ms = ms;
    return "delay " + w[1] + " ms\n";
  }
  if (cmd == "extra" && w.size() == 2 && w[1] == "off") {
    f.extra_before_prompt.clear();
    f.extra_after_prompt.clear();
    return "extra text off\n";
  }
  // The conditional expression picks which of the two fields receives the text, and setting one
  // leaves the other as it was.
  if ((cmd == "extra-before" || cmd == "extra-after") && w.size() >= 2) {
    (cmd == "extra-before" ? f.extra_before_prompt : f.extra_after_prompt) = Rest(line);
    return cmd + " set\n";
  }
  if (cmd == "alarm" && w.size() >= 2) {
    engine.RaiseAlarm(Rest(line));
    return "alarm sent\n";
  }
  if ((cmd == "duration" || cmd == "outcome") && w.size() == 3) {
    const std::string name = UpperAscii(w[1]);
    if (!DefaultProcedures().count(name)) return "unknown procedure " + w[1] + "\n";
    // Changes a local setting and hands it back whole, so fields not named by the command keep
    // their values. A bad value returns before SetProcedure and changes nothing.
    ProcedureSetting s = engine.Procedure(name);
    if (cmd == "duration" && ParseMs(w[2], &ms)) {
      s.duration_ms = ms;
    } else if (cmd == "outcome" && ParseOutcome(w[2], &outcome)) {
      s.outcome = outcome;
    } else {
      return "bad value " + w[2] + "\n";
    }
    engine.SetProcedure(name, s);
    return cmd + " of " + name + " set\n";
  }
  if ((cmd == "answer" || cmd == "abort-answer") && w.size() >= 3) {
    const std::string name = UpperAscii(w[1]);
    if (!DefaultProcedures().count(name)) return "unknown procedure " + w[1] + "\n";
    ProcedureSetting s = engine.Procedure(name);
    // Calling Rest twice removes the command and the procedure name: "answer FX1  OK 1" becomes
    // "FX1  OK 1" and then " OK 1". The word off clears the text only when it stands alone.
    AnswerText& text = cmd == "answer" ? s.answer : s.abort_answer;
    // The text after the procedure's name, as typed (a leading blank kept).
    text = w.size() == 3 && w[2] == "off" ? AnswerText{} : AnswerText::Of(Rest(Rest(line)));
    engine.SetProcedure(name, s);
    return cmd + " of " + name + (text.set ? " set\n" : " off\n");
  }
  // Has must come before Values, which throws for an unknown keyword. ParseMs serves here as a
  // plain parser for the count.
  if (cmd == "short" && w.size() == 3 && engine.Parameters().Has(UpperAscii(w[1])) && ParseMs(w[2], &ms)) {
    std::vector<std::string>& values = engine.Parameters().Values(UpperAscii(w[1]));
    // Only ever shortens: 0 empties the group, and a number at or above the current size leaves it
    // as it is. Write then accepts no more than the remaining count, while LoadFile can lengthen
    // the group again.
    if (ms < values.size()) values.resize(ms);
    return UpperAscii(w[1]) + " holds " + std::to_string(values.size()) + " values\n";
  }
  // Returns nothing for wrong arguments as well, so a malformed sensor status command also gets
  // the unknown-command answer.
  if (std::optional<std::string> done = RunSensorStatusControl(engine, w, line)) return *done;
  if (cmd == "log" && w.size() == 1) {
    std::ostringstream out;
    for (const LoggedCommand& c : engine.CommandLog())
      out << c.time_ms << (c.boot_monitor ? " [monitor] " : " ") << c.line << "\n";
    return out.str();
  }
  return "unknown control command (try help)\n";
}

}  // namespace kerv_sim
