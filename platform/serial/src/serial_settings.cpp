/*
 * Converts between a settings text such as "9600,n,8,1" and its fields. Parsing splits at commas
 * and then checks speed, parity, data bits and stop bits in that order; the first bad field ends
 * it with a reason and no value.
 */
#include "platform/serial_settings.h"

#include <cctype>
#include <vector>

namespace platform {
namespace {

// Empty parts are kept, so "9600,,8,1" still gives four and an empty text gives one. The views
// point into the caller's text.
std::vector<std::string_view> SplitAtCommas(std::string_view text) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = text.find(',', start);
    parts.push_back(text.substr(start, comma == std::string_view::npos ? std::string_view::npos
                                                                        : comma - start));
    if (comma == std::string_view::npos) return parts;
    start = comma + 1;
  }
}

bool AllDigits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

constexpr int kMaxBaud = 4'000'000;

}  // namespace

std::string SerialSettings::ToString() const {
  const char* stop = stop_bits == StopBits::kOne ? "1" : stop_bits == StopBits::kTwo ? "2" : "1.5";
  return std::to_string(baud) + "," + parity + "," + std::to_string(data_bits) + "," + stop;
}

// Counts the start bit, data bits, parity bit if used, and stop bits: 8 data bits without parity
// and with one stop bit make 10. Any stop setting other than one counts as two.
int SerialSettings::BitsPerCharacter() const {
  return 1 + data_bits + (parity == 'n' ? 0 : 1) + (stop_bits == StopBits::kOne ? 1 : 2);
}

std::optional<SerialSettings> ParseSerialSettings(std::string_view text, std::string* error) {
  auto fail = [&](std::string why) -> std::optional<SerialSettings> {
    if (error) *error = "Invalid port settings \"" + std::string(text) + "\": " + why;
    return std::nullopt;
  };
  const auto parts = SplitAtCommas(text);
  if (parts.size() != 4) return fail("expected speed,parity,data bits,stop bits");

  SerialSettings s;
  // Seven digits at most keep stoi from overflowing: 9999999 still converts and is then refused by
  // the range check.
  if (!AllDigits(parts[0]) || parts[0].size() > 7) return fail("the speed must be a whole number");
  s.baud = std::stoi(std::string(parts[0]));
  if (s.baud < 50 || s.baud > kMaxBaud) return fail("the speed must lie from 50 to 4000000");

  if (parts[1].size() != 1) return fail("the parity must be one of e, o, n, m, s");
  // Upper case is accepted and stored in lower case, which BitsPerCharacter relies on when it
  // compares with 'n'.
  s.parity = static_cast<char>(std::tolower(static_cast<unsigned char>(parts[1][0])));
  if (std::string_view("eonms").find(s.parity) == std::string_view::npos)
    return fail("the parity must be one of e, o, n, m, s");

  if (parts[2].size() != 1 || !AllDigits(parts[2])) return fail("the data bits must be 5 to 8");
  s.data_bits = parts[2][0] - '0';
  // Four has its own message and so must be caught before the general range check.
  if (s.data_bits == 4) return fail("4 data bits cannot be set on a Linux serial line");
  if (s.data_bits < 5 || s.data_bits > 8) return fail("the data bits must be 5 to 8");

  if (parts[3] == "1") {
    s.stop_bits = StopBits::kOne;
  } else if (parts[3] == "2") {
    s.stop_bits = StopBits::kTwo;
  } else if (parts[3] == "1.5") {
    return fail("1.5 stop bits cannot be set on a Linux serial line");
  } else {
    return fail("the stop bits must be 1 or 2");
  }
  return s;
}

}  // namespace platform
