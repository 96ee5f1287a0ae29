#pragma once
// The line settings string of a serial port: speed, parity letter, data bits
// and stop bits, comma-separated without blanks ("9600,o,8,2").
#include <optional>
#include <string>
#include <string_view>

namespace platform {

enum class StopBits { kOne, kOneAndHalf, kTwo };

struct SerialSettings {
  int baud = 9600;
  char parity = 'n';  // e, o, n, m, s (always stored in lower case)
  int data_bits = 8;
  StopBits stop_bits = StopBits::kOne;

  // The string the port reports: parity in lower case, e.g. "9600,o,8,2".
  std::string ToString() const;
  // Start bit + data bits + parity bit + stop bits (1.5 counts as 2).
  int BitsPerCharacter() const;
  bool operator==(const SerialSettings&) const = default;
};

// Parses a settings string. Returns nothing and sets *error when the string is
// malformed or names a value this system cannot put on a line (1.5 stop bits,
// fewer than 5 data bits).
std::optional<SerialSettings> ParseSerialSettings(std::string_view text, std::string* error);

}  // namespace platform
