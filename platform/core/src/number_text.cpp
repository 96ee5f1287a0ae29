/*
 * Reads numbers out of typed text and writes numbers as short decimal text. ParseLeading serves
 * both LeadingNumber, which first strips blanks everywhere, and IsNumberText, which trims only the
 * ends and wants every character used. Format serves both DecimalText overloads, and SignBlankText
 * builds on them. strtod and snprintf take the decimal point from the process locale, so
 * LC_NUMERIC has to keep ".".
 */
#include "platform/number_text.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <algorithm>

namespace platform {
namespace {

bool IsIgnored(char c) { return c == ' ' || c == '\t' || c == '\n'; }

std::string WithoutBlanks(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text)
    if (!IsIgnored(c)) out += c;
  return out;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int RadixDigit(char c, int radix) {
  int d = -1;
  if (c >= '0' && c <= '9') d = c - '0';
  else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
  else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
  return d < radix ? d : -1;
}

// The leading number of a text without blanks: its value and how many
// characters it took (0: none).
std::optional<double> ParseLeading(const std::string& s, std::size_t* used) {
  *used = 0;
  if (s.size() >= 2 && s[0] == '&' && (s[1] == 'H' || s[1] == 'h' || s[1] == 'O' || s[1] == 'o')) {
    const int radix = (s[1] == 'H' || s[1] == 'h') ? 16 : 8;
    double value = 0;
    std::size_t i = 2;
    // "&H1F" gives 1, then 1 * 16 + 15 = 31. "&O18" stops at the 8 and gives 1 with three
    // characters used.
    for (; i < s.size() && RadixDigit(s[i], radix) >= 0; ++i) value = value * radix + RadixDigit(s[i], radix);
    if (i == 2 || !std::isfinite(value)) return std::nullopt;
    *used = i;
    return value;
  }
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  std::size_t digits = 0;
  for (; i < s.size() && IsDigit(s[i]); ++i) ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    for (; i < s.size() && IsDigit(s[i]); ++i) ++digits;
  }
  // Refuses "", "-" and "." but lets ".5" and "5." through; a sign before a radix prefix ends here
  // too.
  if (digits == 0) return std::nullopt;
  std::string number = s.substr(0, i);
  if (i < s.size() && (s[i] == 'E' || s[i] == 'e' || s[i] == 'D' || s[i] == 'd')) {
    std::size_t j = i + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    const std::size_t exp_digits_start = j;
    while (j < s.size() && IsDigit(s[j])) ++j;
    // An exponent letter without digits stays unused: "2E+" gives 2 with one character used, so
    // IsNumberText says no.
    if (j > exp_digits_start) {
      // strtod knows no D exponent, so "1D3" is passed on as "1e3".
      number += 'e';
      number += s.substr(i + 1, j - i - 1);
      i = j;
    }
  }
  errno = 0;
  const double value = std::strtod(number.c_str(), nullptr);
  // ERANGE also reports underflow, where the tiny or zero result is kept: 1E-400 is accepted,
  // 1E400 is not.
  if (!std::isfinite(value) || (errno == ERANGE && std::fabs(value) > 1.0)) return std::nullopt;
  *used = i;
  return value;
}

std::string Format(double value, int digits) {
  if (value == 0) return "0";  // also -0
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*G", digits, value);
  return buf;
}

}  // namespace

std::optional<double> LeadingNumber(std::string_view text) {
  std::size_t used = 0;
  return ParseLeading(WithoutBlanks(text), &used);
}

double LeadingNumberValue(std::string_view text) { return LeadingNumber(text).value_or(0.0); }

bool IsNumberText(std::string_view text) {
  // Inner blanks are kept, so "1 2" is no number here although LeadingNumber reads 12.
  const std::size_t first = text.find_first_not_of(" \t\n");
  if (first == std::string_view::npos) return false;
  const std::size_t last = text.find_last_not_of(" \t\n");
  const std::string s(text.substr(first, last - first + 1));
  std::size_t used = 0;
  return ParseLeading(s, &used).has_value() && used == s.size();
}

std::string DecimalText(double value) { return Format(value, 15); }
// %G turns to exponent form once the exponent reaches the digit count, so a float does so from
// 1E+07 on.
std::string DecimalText(float value) { return Format(static_cast<double>(value), 7); }

double RoundHalfEven(double value, int places) {
  if (!std::isfinite(value)) return value;
  places = places < 0 ? 0 : places > 15 ? 15 : places;
  const double scale = std::pow(10.0, places);
  const double scaled = value * scale;
  // Written negated so that a product overflowing to infinity also returns the value unchanged.
  if (!(std::fabs(scaled) < 4503599627370496.0)) return value;  // 2^52: no fraction left
  // The decimal digits as the value shows them decide whether it is a half.
  char buf[64];
  // One digit before the point and 14 after it make the 15 significant digits.
  std::snprintf(buf, sizeof buf, "%.14e", value);
  const double shown = std::strtod(buf, nullptr) * scale;
  const double below = std::floor(shown);
  const double fraction = shown - below;
  const double tolerance = 1e-9 * std::max(1.0, std::fabs(shown)) * 1e-3;
  double whole;
  // 0.000125 to 5 places shows 12.5: below is 12, even, so 12 stays. For -2.5 to 0 places floor
  // gives -3, odd, so the result is -2.
  if (std::fabs(fraction - 0.5) <= tolerance)
    whole = std::fmod(below, 2.0) == 0 ? below : below + 1;
  else
    whole = std::nearbyint(scaled);
  const double result = whole / scale;
  // Turns -0 into 0, as when -0.2 is rounded to 0 places.
  return result == 0 ? 0.0 : result;
}

std::string SignBlankText(double value) {
  const std::string text = DecimalText(value);
  return text[0] == '-' ? text : " " + text;
}

}  // namespace platform
