#pragma once
// Number texts of the plots' labels and read-outs.
#include <string>

namespace drivara2 {

// `value` with `decimals` places after the point (none for 0), at least one
// digit before it, a leading "-" when negative and not shown as zero.
std::string FixedText(double value, int decimals);

// Characters after the first "." of a text; 0 without one.
int DecimalsOf(const std::string& text);

}  // namespace drivara2
