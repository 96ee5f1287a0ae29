#pragma once
// A count typed at the monitor's control input: plain decimal digits within
// a stated range. Anything else (a sign, a word, too many digits, a value out
// of range) is refused, so that no command can ask for an endless stream, a
// block of gigabytes or a time that wraps the clock.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace dsp_monitor_sim {

inline std::optional<std::uint64_t> CountIn(std::string_view text, std::uint64_t lowest,
                                            std::uint64_t highest) {
  if (text.empty() || text.size() > 12) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
  }
  if (value < lowest || value > highest) return std::nullopt;
  return value;
}

// The message for a refused count: "<what> takes 0 to 1000000 bytes".
inline std::string CountRange(std::string_view what, std::uint64_t lowest, std::uint64_t highest,
                              std::string_view unit) {
  return std::string(what) + " takes " + std::to_string(lowest) + " to " + std::to_string(highest) +
         (unit.empty() ? "" : " ") + std::string(unit) + "\n";
}

}  // namespace dsp_monitor_sim
