#pragma once
// What a bound box shows after it lost the focus. No rule shows a message or
// changes the parameter table.
#include <string>
#include <string_view>

#include "drive_setup/page_description.h"

namespace drivara2::setup {

// Numeric with its range conditions: a text that is no number gets the
// table's text back exactly; a broken condition replaces the value by the
// table's number (later conditions test that value); the result is written
// as plain decimal text.
std::string CheckNumeric(std::string_view entry, std::string_view table_text,
                         const std::vector<RangeCondition>& ranges);

// A box that keeps the number it held at focus: anything refused becomes that
// number; the value must stand in `order` to the partner box's number (equal
// values fail).
std::string CheckFocusOrder(std::string_view entry, double focus_value, std::string_view partner_text,
                            const EntryRule& rule);

// Read as a number (letters give 0) and clamped without fallback.
std::string CheckClamp(std::string_view entry, Clamp clamp);

}  // namespace drivara2::setup
