#include "dsp_monitor_sim/monitor_control.h"

#include "dsp_monitor_sim/float_block.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <vector>

namespace dsp_monitor_sim {
namespace {

bool OnOff(const std::string& word, bool* value) {
  if (word == "on") return *value = true, true;
  if (word == "off") return *value = false, true;
  return false;
}

std::vector<std::size_t> Numbers(const std::string& list) {
  std::vector<std::size_t> out;
  std::istringstream in(list);
  for (std::string item; std::getline(in, item, ',');) out.push_back(std::strtoul(item.c_str(), nullptr, 10));
  return out;
}

}  // namespace

std::vector<std::uint8_t> BlockPattern(std::size_t count) {
  std::vector<std::uint8_t> data(count);
  for (std::size_t i = 0; i < count; ++i) data[i] = static_cast<std::uint8_t>(i);
  return data;
}

std::string ControlHelp() {
  return "control commands:\n"
         "  prompt C               the prompt character (default >)\n"
         "  mute on|off            send nothing at all\n"
         "  muteafter N            go mute once N lines are answered (0: never)\n"
         "  noprompt CMD|off       no answer after the command word CMD (e.g. EF)\n"
         "  late CMD MS|off        the answer after CMD comes MS ms late\n"
         "  chatter on|off [MS]    an endless text line every MS ms\n"
         "  junk N                 N bytes of junk (never the prompt or a NUL)\n"
         "  text WORDS             send WORDS and CR LF\n"
         "  block N [split=a,b] [gap=MS] [stall=K]\n"
         "                         a capture block of N bytes, cut after bytes a, b..\n"
         "                         of marker+count+data, pieces MS apart, stopped after K\n"
         "  fblock [vars=K] [samples=N] [values=a,b,..]\n"
         "                         a \"Float DSP32\" block: K of the built-in curves\n"
         "                         (default 3) over N instants (1000), or the values\n"
         "  erase MS               time an \"EF\" takes\n"
         "  idle MS                quiet time that ends an \"L\" download\n"
         "  lines | log            received lines | timed log of the host's bytes\n"
         "  memory                 flash and RAM contents (sizes)\n"
         "  reset                  back to the command line\n"
         "  quit\n";
}

std::string RunControlCommand(DspMonitorEngine& engine, std::string_view line, bool* quit) {
  std::istringstream in{std::string(line)};
  std::string cmd;
  in >> cmd;
  std::vector<std::string> args;
  for (std::string a; in >> a;) args.push_back(a);
  auto& f = engine.Faults();
  auto arg = [&](std::size_t i) { return i < args.size() ? args[i] : std::string(); };

  if (cmd.empty()) return "";
  if (cmd == "help") return ControlHelp();
  if (cmd == "quit") {
    if (quit) *quit = true;
    return "bye\n";
  }
  if (cmd == "prompt" && arg(0).size() == 1) {
    engine.SetPrompt(arg(0)[0]);
    return "ok\n";
  }
  if (cmd == "mute" && OnOff(arg(0), &f.mute)) return "ok\n";
  if (cmd == "muteafter" && !args.empty()) {
    f.mute_after_lines = std::strtoul(arg(0).c_str(), nullptr, 10);
    return "ok\n";
  }
  if (cmd == "noprompt" && !arg(0).empty()) {
    f.no_prompt_after = arg(0) == "off" ? "" : arg(0);
    return "ok\n";
  }
  if (cmd == "late" && arg(0) == "off") {
    f.late_prompt_after.clear();
    return "ok\n";
  }
  if (cmd == "late" && args.size() == 2) {
    f.late_prompt_after = arg(0);
    f.late_prompt_ms = std::strtoull(arg(1).c_str(), nullptr, 10);
    return "ok\n";
  }
  if (cmd == "chatter" && OnOff(arg(0), &f.chatter)) {
    if (args.size() > 1) f.chatter_interval_ms = std::max<std::uint64_t>(1, std::strtoull(arg(1).c_str(), nullptr, 10));
    engine.SendText("");  // the transport services the engine, which starts the chatter
    return "ok\n";
  }
  if (cmd == "junk" && !args.empty()) {
    engine.SendJunk(std::strtoul(arg(0).c_str(), nullptr, 10));
    return "ok\n";
  }
  if (cmd == "text") {
    std::string text;
    for (const auto& a : args) text += (text.empty() ? "" : " ") + a;
    engine.SendText(text + "\r\n");
    return "ok\n";
  }
  if (cmd == "block" && !args.empty()) {
    BlockPlan plan;
    plan.data = BlockPattern(std::min<std::size_t>(std::strtoul(arg(0).c_str(), nullptr, 10), 65535));
    for (std::size_t i = 1; i < args.size(); ++i) {
      const std::string& a = args[i];
      if (a.rfind("split=", 0) == 0) plan.splits = Numbers(a.substr(6));
      else if (a.rfind("gap=", 0) == 0) plan.gap_ms = std::strtoull(a.c_str() + 4, nullptr, 10);
      else if (a.rfind("stall=", 0) == 0) plan.stall_after = std::strtoul(a.c_str() + 6, nullptr, 10);
      else return "unknown block option " + a + "\n";
    }
    engine.SendBlock(plan);
    return "ok\n";
  }
  if (cmd == "fblock") return RunFloatBlockCommand(engine, args);
  if (cmd == "erase" && !args.empty()) {
    engine.SetEraseMs(std::strtoull(arg(0).c_str(), nullptr, 10));
    return "ok\n";
  }
  if (cmd == "idle" && !args.empty()) {
    engine.SetRamIdleGapMs(std::strtoull(arg(0).c_str(), nullptr, 10));
    return "ok\n";
  }
  if (cmd == "lines") {
    std::string out;
    for (const auto& l : engine.Lines())
      out += std::to_string(l.time_ms) + " ms: \"" + l.text + "\" (end 0x" +
             "0123456789abcdef"[(l.end >> 4) & 0xF] + "0123456789abcdef"[l.end & 0xF] + ")\n";
    return out;
  }
  if (cmd == "log") {
    std::string out;
    for (const auto& b : engine.HostLog()) out += std::to_string(b.time_ms) + " " + std::to_string(b.byte) + "\n";
    return out;
  }
  if (cmd == "memory") {
    return "erased " + std::to_string(engine.ErasedLength()) + ", flash " +
           std::to_string(engine.Flash().size()) + " bytes, RAM " + std::to_string(engine.Ram().size()) +
           " bytes\n";
  }
  if (cmd == "reset") {
    engine.Reset();
    return "ok\n";
  }
  return "unknown command; type 'help'\n";
}

}  // namespace dsp_monitor_sim
