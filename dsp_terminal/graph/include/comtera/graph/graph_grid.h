#pragma once
// The grid of an axis curve: a round step, the range widened to whole
// steps, the label format, and the texts the graph shows for numbers.
#include <cstdint>
#include <string>

namespace comtera {

// Removes leading blanks and "0"s (a "0" goes back before a leading "."),
// then trailing blanks and "0"s and a "." left at the end.
void TrimNumberText(std::string& text);
std::string TrimmedNumber(double value);  // "%20.10f", trimmed

// A legend or read-out value: "%15.7f", or "%15G" when that is longer.
std::string LegendValueText(double value);

// How labels are written: D = scale, 1 plain, 10^z divide, -10^z multiply.
struct LabelFormat {
  int decimals = 0;
  double scale = 0;
  int scale_digits = 0;  // z
  bool operator==(const LabelFormat&) const = default;
};

std::string GridLabelText(double value, const LabelFormat& format);
// "E2>", "E-2>" on screen; "e2", "e-2" on paper; empty below two digits.
std::string ScreenExponentLabel(const LabelFormat& format);
std::string PrintExponentLabel(const LabelFormat& format);
// The value of a band label: divided by a scale above 1, multiplied by
// 10^z for a scale below -1.
double BandValue(double value, const LabelFormat& format);

struct GridResult {
  double minimum = 0;
  double maximum = 0;
  double step = 1.0;
  int positions = 10;  // intervals + 1
  LabelFormat format;
};

// More positions than this fall back to the line count's step.
inline constexpr int kMaxGridPositions = 1000;

// From the curve's plain range and its record's grid step (0: use the line
// count; not above 0 counts as 0) and line count (below 1 counts as 10).
// A range with no span is gridded one step either side of its value.
GridResult ComputeGrid(double minimum, double maximum, double record_step, std::int32_t record_lines);

// The step search alone: 1, 2 or 5 x 10^k not above r (r >= 1), or the
// first of 0.5, 0.2, 0.1 x 10^-k not above r (r < 1).
double RoundStep(double r);

}  // namespace comtera
