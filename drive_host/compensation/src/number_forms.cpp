#include "drive_compensation/number_forms.h"

#include <cctype>
#include <cmath>
#include <string>

#include "platform/number_text.h"

namespace drivara2::compensation {

double ValueOf(std::string_view text) {
  // Table points are short whole numbers, read for every point of every
  // redraw: those are counted here, everything else goes to the full reader.
  std::size_t i = !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
  if (text.size() > i && text.size() - i <= 9) {
    long whole = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) whole = whole * 10 + (text[i] - '0');
    if (i == text.size()) return text[0] == '-' ? -static_cast<double>(whole) : static_cast<double>(whole);
  }
  return platform::LeadingNumberValue(text);
}

bool IsNumeric(std::string_view text) { return platform::IsNumberText(text); }

std::string ArgumentForm(double value) { return platform::SignBlankText(value); }

std::string NumberText(double value) { return platform::DecimalText(value); }

bool IsWholeMicrons(std::string_view text) {
  if (!IsNumeric(text)) return false;
  if (!std::isfinite(ValueOf(text) * 1000.0)) return false;
  // Blanks count for nothing inside a number text.
  std::string s;
  for (char c : text)
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r') s += c;
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  if (i < s.size() && s[i] == '&') return true;  // hexadecimal and octal texts are whole
  std::string digits;
  long point = -1;
  for (; i < s.size(); ++i) {
    const char c = s[i];
    if (std::isdigit(static_cast<unsigned char>(c))) digits += c;
    else if (c == '.' && point < 0) point = static_cast<long>(digits.size());
    else break;
  }
  if (point < 0) point = static_cast<long>(digits.size());
  long exponent = 0;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E' || s[i] == 'd' || s[i] == 'D')) {
    ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    for (; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])); ++i)
      exponent = std::min(exponent * 10 + (s[i] - '0'), 100000L);
    if (negative) exponent = -exponent;
  }
  // Micrometres: the decimal point moves three places (and the exponent's) to
  // the right; every digit left behind it must be zero.
  const long whole_digits = point + exponent + 3;
  for (long k = std::max(whole_digits, 0L); k < static_cast<long>(digits.size()); ++k)
    if (digits[static_cast<std::size_t>(k)] != '0') return false;
  return true;
}

}  // namespace drivara2::compensation
