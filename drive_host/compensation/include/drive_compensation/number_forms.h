#pragma once
// How the compensation tables read and write numbers.
#include <string>
#include <string_view>

namespace drivara2::compensation {

// Whether a numeric text, read in millimetres, is a whole number of
// micrometres. Judged on the decimal digits themselves, not on a binary
// product: 1.005 is 1005 micrometres, 1.0005 is not. A text whose micrometre
// value does not fit a double is not.
bool IsWholeMicrons(std::string_view text);

// The text of a value as the drive's arguments take it: one blank before a
// number that is not negative, "-" before a negative one (" 5", "-3").
std::string ArgumentForm(double value);

// The shortest decimal text of a value ("5", "1.5", "-127").
std::string NumberText(double value);

// The value of a text's leading number, 0 when there is none.
double ValueOf(std::string_view text);
// The whole text is one number.
bool IsNumeric(std::string_view text);

}  // namespace drivara2::compensation
