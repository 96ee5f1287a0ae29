/*
 * Turns one typed control line into calls on the monitor engine and returns the text to show.
 * RunControlCommand splits the line at blanks and tries the commands in turn; each branch checks
 * its arguments, then changes a fault setting, a timing or the engine's output, or reports what
 * the engine has recorded. Counts go through CountIn, so a value out of range is answered with its
 * range and changes nothing. A line that no branch accepts falls to the last return.
 */
#include "dsp_monitor_sim/monitor_control.h"

#include "control_count.h"
#include "dsp_monitor_sim/float_block.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <vector>

namespace dsp_monitor_sim {
namespace {

// Writes to value only when the word is one of the two, so a mistyped word leaves the setting as
// it was.
bool OnOff(const std::string& word, bool* value) {
  if (word == "on") return *value = true, true;
  if (word == "off") return *value = false, true;
  return false;
}

// The ranges the control commands take.
constexpr std::uint64_t kMaxLines = 1'000'000;
// Shared by "late", "erase" and "idle".
constexpr std::uint64_t kMaxDelayMs = 3'600'000;
constexpr std::uint64_t kMaxChatterMs = 60'000;
constexpr std::uint64_t kMaxJunkBytes = 1'000'000;
constexpr std::uint64_t kMaxBlockBytes = 65535;
// Offsets count from the marker: 1 marker byte and 2 count bytes come before the data, so the
// largest block ends at 65538.
constexpr std::uint64_t kMaxBlockOffset = kMaxBlockBytes + 3;  // marker and count too
constexpr std::uint64_t kMaxGapMs = 60'000;

// Reads offsets such as "3,10". An empty item between commas refuses the whole list, while an
// empty list or a comma at the end is accepted. The offsets are neither sorted nor freed of
// duplicates here.
std::optional<std::vector<std::size_t>> Offsets(const std::string& list) {
  std::vector<std::size_t> out;
  std::istringstream in(list);
  for (std::string item; std::getline(in, item, ',');) {
    const auto n = CountIn(item, 0, kMaxBlockOffset);
    if (!n || out.size() >= kMaxBlockOffset) return std::nullopt;
    out.push_back(static_cast<std::size_t>(*n));
  }
  return out;
}

}  // namespace

std::vector<std::uint8_t> BlockPattern(std::size_t count) {
  std::vector<std::uint8_t> data(count);
  // The cast keeps the low 8 bits, so the pattern starts again at 0 after every 256 bytes.
  for (std::size_t i = 0; i < count; ++i) data[i] = static_cast<std::uint8_t>(i);
  return data;
}

std::string ControlHelp() {
  return "control commands:\n"
         "  prompt C               the prompt character (default >)\n"
         "  mute on|off            send nothing at all\n"
         "  muteafter N            go mute once N lines are answered (0: never; N up to 1000000)\n"
         "  noprompt CMD|off       no answer after the command word CMD (e.g. EF; PF, L: at the end of the load)\n"
         "  late CMD MS|off        the answer after CMD comes MS ms late (0 to 3600000)\n"
         "  chatter on|off [MS]    an endless text line every MS ms (1 to 60000)\n"
         "  junk N                 N bytes of junk, never the prompt or a NUL (0 to 1000000)\n"
         "  text WORDS             send WORDS and CR LF\n"
         "  block N [split=a,b] [gap=MS] [stall=K]\n"
         "                         a capture block of N bytes (0 to 65535), cut after bytes\n"
         "                         a, b.. of marker+count+data, pieces MS apart (0 to 60000),\n"
         "                         stopped after K\n"
         "  fblock [vars=K] [samples=N] [values=a,b,..]\n"
         "                         a \"Float DSP32\" block: K of the built-in curves\n"
         "                         (1 to 5, default 3) over N instants (1 to 16383,\n"
         "                         default 1000), or the values\n"
         "  erase MS               time an \"EF\" takes (0 to 3600000)\n"
         "  idle MS                quiet time that ends an \"L\" download (0 to 3600000)\n"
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
  // A missing argument reads as an empty string, so the conditions below can test it without
  // checking how many were typed.
  auto arg = [&](std::size_t i) { return i < args.size() ? args[i] : std::string(); };

  if (cmd.empty()) return "";
  if (cmd == "help") return ControlHelp();
  if (cmd == "quit") {
    // Callers that have no program to end may pass no quit pointer.
    if (quit) *quit = true;
    return "bye\n";
  }
  // A prompt of another length doesn't match and ends at the "unknown command" answer, as do other
  // commands whose arguments don't fit their condition.
  if (cmd == "prompt" && arg(0).size() == 1) {
    engine.SetPrompt(arg(0)[0]);
    return "ok\n";
  }
  // OnOff writes straight into the engine's fault settings, so the change holds from the next byte
  // the engine handles.
  if (cmd == "mute" && OnOff(arg(0), &f.mute)) return "ok\n";
  if (cmd == "muteafter" && !args.empty()) {
    const auto n = CountIn(arg(0), 0, kMaxLines);
    if (!n) return CountRange("muteafter", 0, kMaxLines, "lines");
    f.mute_after_lines = static_cast<std::size_t>(*n);
    return "ok\n";
  }
  if (cmd == "noprompt" && !arg(0).empty()) {
    // An empty word means no fault, which is why "off" can't itself be used as a command word. The
    // word is stored as typed and has to be given in upper case.
    f.no_prompt_after = arg(0) == "off" ? "" : arg(0);
    return "ok\n";
  }
  // Tried before the general form, so "late off" is never taken for a command word. Only the word
  // is cleared; the delay stays stored.
  if (cmd == "late" && arg(0) == "off") {
    f.late_prompt_after.clear();
    return "ok\n";
  }
  if (cmd == "late" && args.size() == 2) {
    const auto ms = CountIn(arg(1), 0, kMaxDelayMs);
    if (!ms) return CountRange("late", 0, kMaxDelayMs, "ms");
    f.late_prompt_after = arg(0);
    f.late_prompt_ms = *ms;
    return "ok\n";
  }
  if (cmd == "chatter" && (arg(0) == "on" || arg(0) == "off")) {
    std::optional<std::uint64_t> ms;
    // The interval is checked before anything is set, so a bad one neither starts nor stops the
    // chatter.
    if (args.size() > 1 && !(ms = CountIn(arg(1), 1, kMaxChatterMs)))
      return CountRange("chatter", 1, kMaxChatterMs, "ms");
    OnOff(arg(0), &f.chatter);
    // Without an interval the one set earlier stays in force.
    if (ms) f.chatter_interval_ms = *ms;
    engine.SendText("");  // the transport services the engine, which starts the chatter
    return "ok\n";
  }
  if (cmd == "junk" && !args.empty()) {
    const auto n = CountIn(arg(0), 0, kMaxJunkBytes);
    if (!n) return CountRange("junk", 0, kMaxJunkBytes, "bytes");
    engine.SendJunk(static_cast<std::size_t>(*n));
    return "ok\n";
  }
  if (cmd == "text") {
    std::string text;
    // The words were split at blanks, so runs of blanks shrink to one. With no words, just CR LF
    // is sent.
    for (const auto& a : args) text += (text.empty() ? "" : " ") + a;
    engine.SendText(text + "\r\n");
    return "ok\n";
  }
  if (cmd == "block" && !args.empty()) {
    const auto n = CountIn(arg(0), 0, kMaxBlockBytes);
    if (!n) return CountRange("block", 0, kMaxBlockBytes, "bytes");
    // The plan is filled in locally and sent only after all options have passed, so a bad option
    // late in the line sends no part of the block. Options left out keep the defaults of
    // BlockPlan.
    BlockPlan plan;
    plan.data = BlockPattern(static_cast<std::size_t>(*n));
    for (std::size_t i = 1; i < args.size(); ++i) {
      const std::string& a = args[i];
      if (a.rfind("split=", 0) == 0) {
        const auto splits = Offsets(a.substr(6));
        if (!splits) return CountRange("split", 0, kMaxBlockOffset, "(each offset)");
        // A second "split=" replaces the first; the lists aren't joined.
        plan.splits = *splits;
      } else if (a.rfind("gap=", 0) == 0) {
        const auto ms = CountIn(a.substr(4), 0, kMaxGapMs);
        if (!ms) return CountRange("gap", 0, kMaxGapMs, "ms");
        plan.gap_ms = *ms;
      } else if (a.rfind("stall=", 0) == 0) {
        // Counted from the marker like the splits: stall=3 sends the marker and the count but no
        // data, stall=0 nothing.
        const auto k = CountIn(a.substr(6), 0, kMaxBlockOffset);
        if (!k) return CountRange("stall", 0, kMaxBlockOffset, "bytes");
        plan.stall_after = static_cast<std::size_t>(*k);
      } else {
        return "unknown block option " + a + "\n";
      }
    }
    engine.SendBlock(plan);
    return "ok\n";
  }
  if (cmd == "fblock") return RunFloatBlockCommand(engine, args);
  if (cmd == "erase" && !args.empty()) {
    const auto ms = CountIn(arg(0), 0, kMaxDelayMs);
    if (!ms) return CountRange("erase", 0, kMaxDelayMs, "ms");
    engine.SetEraseMs(*ms);
    return "ok\n";
  }
  if (cmd == "idle" && !args.empty()) {
    const auto ms = CountIn(arg(0), 0, kMaxDelayMs);
    if (!ms) return CountRange("idle", 0, kMaxDelayMs, "ms");
    engine.SetRamIdleGapMs(*ms);
    return "ok\n";
  }
  if (cmd == "lines") {
    std::string out;
    // The line end is shown as two hex digits, high half first: CR gives 0x0d. Masking with 0xF
    // keeps the index within the digits even where char is signed and the byte is above 0x7F.
    for (const auto& l : engine.Lines())
      out += std::to_string(l.time_ms) + " ms: \"" + l.text + "\" (end 0x" +
             "0123456789abcdef"[(l.end >> 4) & 0xF] + "0123456789abcdef"[l.end & 0xF] + ")\n";
    return out;
  }
  if (cmd == "log") {
    std::string out;
    // The byte is shown as a decimal number, not as a character: an "E" received at 20 ms gives
    // "20 69".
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
  // Also reached by known commands with missing or unfit arguments, such as "mute maybe" or "late
  // EF" without a time.
  return "unknown command; type 'help'\n";
}

}  // namespace dsp_monitor_sim
