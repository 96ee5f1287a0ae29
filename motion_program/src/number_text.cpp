/*
 * Converts between numbers and their text. ParseNumber does the strict reading, ParseWhole adds
 * rounding and a range check on top of it, and the FormatNumber overloads go the other way.
 * NumberKeyPasses stands apart: it judges a single keystroke before any text exists to parse.
 */
#include "number_text.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "movanta/settings.h"

namespace movanta {

std::optional<double> ParseNumber(std::string_view text) {
  // White space of any kind around the number: a file edited elsewhere may
  // end its lines with a stray CR.
  const auto space = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
  while (!text.empty() && space(text.front())) text.remove_prefix(1);
  while (!text.empty() && space(text.back())) text.remove_suffix(1);
  std::string_view digits = text;
  if (digits.starts_with('+') || digits.starts_with('-')) digits.remove_prefix(1);
  // from_chars also takes "inf" and "nan", which are no settings values.
  if (digits.empty() || !(std::isdigit(static_cast<unsigned char>(digits.front())) || digits.front() == '.')) {
    return std::nullopt;
  }
  // from_chars takes a leading '-' but no '+', so the plus goes here. A second sign, as in "+-5",
  // was already turned away by the check on digits.
  if (text.starts_with('+')) text.remove_prefix(1);
  double value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc{} || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

template <class T>
std::optional<T> ParseWhole(std::string_view text) {
  const auto number = ParseNumber(text);
  if (!number) return std::nullopt;
  const double whole = std::nearbyint(*number);
  // The range is tested after rounding: for int16_t, 32767.4 becomes 32767 and fits, while 32767.5
  // becomes 32768 and gives nothing. Casting an unfitting double would be undefined.
  if (whole < std::numeric_limits<T>::min() || whole > std::numeric_limits<T>::max()) return std::nullopt;
  return static_cast<T>(whole);
}

// The template body lives in this file, so a further T needs its own line here or it won't link.
template std::optional<std::int16_t> ParseWhole<std::int16_t>(std::string_view);
template std::optional<std::int32_t> ParseWhole<std::int32_t>(std::string_view);

std::string FormatNumber(double value) {
  char buffer[32];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
  (void)ec;  // 32 characters hold any 15-digit text
  return std::string(buffer, end);
}

std::string FormatNumber(std::int32_t value) { return std::to_string(value); }

bool NumberKeyPasses(char key, bool minus, int max_length, std::size_t length, std::size_t selected) {
  constexpr char kBackspace = '\b';
  const bool digit = key >= '0' && key <= '9';
  if (!digit && key != kBackspace && !(minus && key == '-')) return false;
  if (key == kBackspace) return true;
  // The min keeps the unsigned subtraction from wrapping. With a limit of 7, a full box with 2
  // characters selected counts as 5 and takes the key.
  return length - std::min(selected, length) < static_cast<std::size_t>(max_length);
}

}  // namespace movanta
