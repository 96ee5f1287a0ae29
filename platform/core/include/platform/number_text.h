#pragma once
// Numbers typed into boxes and the texts the programs show for numbers.
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The value of the longest leading part of `text` that forms a number, with
// blanks, tabs and line feeds ignored wherever they stand: an optional sign,
// digits with at most one "." and an optional exponent (E or D), or a radix
// prefix "&H" (hexadecimal) or "&O" (octal) with its digits. Nothing when no
// digit leads the text, or when the number lies beyond a double.
std::optional<double> LeadingNumber(std::string_view text);

// LeadingNumber, or 0 when there is none.
double LeadingNumberValue(std::string_view text);

// Whether the whole text, blanks around it allowed, is one number that fits
// a double. The empty text is no number.
bool IsNumberText(std::string_view text);

// Plain decimal text: no leading blank, no trailing zeros or point, at most
// 15 significant digits, exponent form (1E-05, 1E+15) below 1E-04 and from
// 1E+15 on.
std::string DecimalText(double value);
// The same for a single-precision value: at most 7 significant digits.
std::string DecimalText(float value);

// `value` rounded to `places` decimal places (0 to 15), halves to the even
// neighbour. A half is judged on the value as its 15-digit decimal text
// shows it, so 0.000125 to 5 places is 0.00012 although the nearest double
// lies a little above the half. Values too large to hold a fraction, and
// values that are not finite, come back unchanged.
double RoundHalfEven(double value, int places);

// DecimalText with one leading blank for a number that is not negative
// (" 2", "-1"): the form counters are printed in.
std::string SignBlankText(double value);

}  // namespace platform
