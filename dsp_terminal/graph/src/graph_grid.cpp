/*
 * Chooses the grid lines of an axis and the text of their labels. ComputeGrid takes the record's
 * step or a rounded one, Widen moves both bounds outwards to multiples of it, and FormatOf derives
 * a shared power of ten and a number of decimals for the labels. GridLabelText, BandValue and the
 * exponent labels all read that LabelFormat. Its scale carries a sign as a flag: positive means
 * divide by scale, negative means multiply by ten to the power scale_digits.
 */
#include "comtera/graph/graph_grid.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace comtera {
namespace {

std::string Format(const char* format, double value) {
  char text[512];
  const int n = std::snprintf(text, sizeof text, format, value);
  // snprintf returns the length it wanted, not what fitted, so it is clamped to the buffer.
  return std::string(text, static_cast<std::size_t>(std::clamp(n, 0, static_cast<int>(sizeof text) - 1)));
}

double Power10(int z) { return std::pow(10.0, z); }

// Largest whole multiple of s not above v, and the number of steps from
// `from` (a multiple) up to the first value not below `to`.
// Counts far beyond the cap are not worked out exactly.
constexpr double kCountLimit = 1e9;

// The division can be off by a rounding error, so the loops below move k until k * s is truly the
// last multiple not above v.
double FloorMultiple(double v, double s) {
  double k = std::floor(v / s);
  // Beyond the limit, and for NaN, the correction is skipped; with huge counts a step of one could
  // be lost to rounding and the loops might not end.
  if (!(std::fabs(k) < kCountLimit)) return k * s;
  while (k * s > v) k -= 1;
  while ((k + 1) * s <= v) k += 1;
  return k * s;
}

long long StepsUp(double from, double to, double s) {
  const double q = std::ceil((to - from) / s);
  if (!(q < kCountLimit)) return static_cast<long long>(kCountLimit);
  // Starts one below the estimate and counts up, so a rounding error in the quotient can't add a
  // surplus step.
  long long k = std::max(0LL, static_cast<long long>(q) - 1);
  while (from + static_cast<double>(k) * s < to) ++k;
  return k;
}

GridResult Widen(double mn, double mx, double s) {
  GridResult g;
  g.step = s;
  // Across zero the two sides are counted separately, so zero is always a grid line: -3 to 7 with
  // step 2 becomes -4 to 8 with 1 + 4 + 2 = 7 positions.
  if ((mn < 0 && mx > 0) || (mn == 0 && mx == 0)) {
    const long long up = StepsUp(0, mx, s);
    const long long down = StepsUp(0, -mn, s);
    g.maximum = static_cast<double>(up) * s;
    g.minimum = -static_cast<double>(down) * s;
    // Capped at one above the maximum, which fits an int and still lets ComputeGrid see that there
    // are too many.
    g.positions = static_cast<int>(std::min<long long>(1 + up + down, kMaxGridPositions + 1));
    return g;
  }
  // A range below zero is mirrored, worked on as positive and mirrored back: -7 to -3 with step 2
  // is treated as 3 to 7, widened to 2 to 8 and returned as -8 to -2.
  const bool negative = mx <= 0 && mn < 0;
  const double lo = negative ? -mx : mn;
  const double hi = negative ? -mn : mx;
  const double new_lo = s > lo ? 0.0 : FloorMultiple(lo, s);
  const long long steps = StepsUp(new_lo, hi, s);
  const double new_hi = new_lo + static_cast<double>(steps) * s;
  g.positions = static_cast<int>(std::min<long long>(1 + steps, kMaxGridPositions + 1));
  g.minimum = negative ? -new_hi : new_lo;
  g.maximum = negative ? -new_lo : new_hi;
  return g;
}

LabelFormat FormatOf(const GridResult& g, bool one_sided_negative) {
  LabelFormat f;
  const std::string t = TrimmedNumber(g.step);
  const auto dot = t.find('.');
  if (dot == std::string::npos) {
    int z = 0;
    // Trailing zeros of a whole step move into the scale: step 200 gives scale 100 and two digits,
    // so 600 is labelled 6.
    for (auto it = t.rbegin(); it != t.rend() && *it == '0'; ++it) ++z;
    f.decimals = 0;
    f.scale_digits = z;
    f.scale = Power10(z);
    return f;
  }
  // The bound of larger magnitude; a range below zero is worked on mirrored.
  double v = std::fabs(g.maximum) >= std::fabs(g.minimum) ? g.maximum : g.minimum;
  if (one_sided_negative) v = -g.minimum;
  const std::string vt = TrimmedNumber(v);
  int z = 0;
  if (!(v > 1)) {
    const auto vdot = vt.find('.');
    // Zeros right after the point of the bound are taken out of the labels. Step 0.002 with bound
    // 0.02 gives z = 1 and 3 - 1 = 2 decimals, so 0.012 is shown as 0.12.
    if (vdot != std::string::npos)
      for (std::size_t i = vdot + 1; i < vt.size() && vt[i] == '0'; ++i) ++z;
    f.scale = -Power10(z);
  } else {
    f.scale = 1;
  }
  f.scale_digits = z;
  f.decimals = static_cast<int>(t.size() - dot - 1) - z;
  if (f.decimals < 0) f.decimals = 0;
  return f;
}

}  // namespace

// Expects text with a decimal point: in a whole number such as "100" the trailing zeros would go
// too. "0.5000" becomes "0.5" and "0.000" becomes "0".
void TrimNumberText(std::string& text) {
  std::size_t start = 0;
  while (start < text.size() && (text[start] == ' ' || text[start] == '0')) ++start;
  text.erase(0, start);
  if (!text.empty() && text[0] == '.') text = '0' + text;
  while (!text.empty() && (text.back() == ' ' || text.back() == '0')) text.pop_back();
  if (!text.empty() && text.back() == '.') text.pop_back();
}

std::string TrimmedNumber(double value) {
  std::string t = Format("%20.10f", value);
  TrimNumberText(t);
  return t;
}

std::string LegendValueText(double value) {
  std::string t = Format("%15.7f", value);
  // Numbers too wide for fixed notation switch to the exponent form: 12345678.5 would need 16
  // characters and becomes 1.23457E+07.
  if (t.size() > 15) t = Format("%15G", value);
  return t;
}

std::string GridLabelText(double value, const LabelFormat& f) {
  if (f.decimals == 0) {
    const double q = f.scale != 0 ? value / f.scale : value;
    const double whole = std::trunc(q);
    // Converting a larger value or NaN to long long would be undefined, so such values are printed
    // from the double.
    if (!(std::fabs(whole) < 9.2e18)) return Format("%.0f", whole);
    return std::to_string(static_cast<long long>(whole));
  }
  const double v = f.scale < 0 ? value * Power10(f.scale_digits) : value;
  // Ten decimals drop binary noise such as 0.30000000000000004; further digits beyond f.decimals
  // are then cut, not rounded.
  std::string t = Format("%.10f", v);
  TrimNumberText(t);
  const auto dot = t.find('.');
  if (dot != std::string::npos && t.size() - dot - 1 > static_cast<std::size_t>(f.decimals))
    t.resize(dot + 1 + static_cast<std::size_t>(f.decimals));
  return t;
}

std::string ScreenExponentLabel(const LabelFormat& f) {
  if (f.scale_digits < 1) return {};
  return std::string("E") + (f.scale < 0 ? "-" : "") + std::to_string(f.scale_digits) + ">";
}

std::string PrintExponentLabel(const LabelFormat& f) {
  if (f.scale_digits < 1) return {};
  return std::string("e") + (f.scale < 0 ? "-" : "") + std::to_string(f.scale_digits);
}

double BandValue(double value, const LabelFormat& f) {
  if (f.scale > 1) return value / f.scale;
  if (f.scale < -1) return value * Power10(f.scale_digits);
  return value;
}

// Rounds down to 1, 2 or 5 times a power of ten: 30 gives 20 and 0.03 gives 0.02. Zero, negative,
// NaN and infinite input give 1.
double RoundStep(double r) {
  if (!(r > 0) || !std::isfinite(r)) return 1.0;
  if (r >= 1) {
    double remembered = 1.0;
    for (double d = 1; d <= r; d *= 10) {
      int fits = 0;
      for (const double m : {1.0, 2.0, 5.0}) {
        if (m * d <= r) remembered = m * d, ++fits;
      }
      // If one of the three doesn't fit, no larger decade can, so the last one that fitted is the
      // answer.
      if (fits < 3) break;
    }
    return remembered;
  }
  for (double d = 1; d < 1e308; d *= 10) {
    // Candidates fall from 0.5 downwards, so the first one not above r is the largest.
    for (const double m : {0.5, 0.2, 0.1}) {
      const double b = m / d;
      if (b == 0) return 0.1;
      if (r / b >= 1) return b;
    }
  }
  return 0.1;
}

GridResult ComputeGrid(double mn, double mx, double record_step, std::int32_t record_lines) {
  const int lines = record_lines < 1 ? 10 : record_lines;
  auto step_for = [&](double lo, double hi) {
    if (record_step > 0 && std::isfinite(record_step)) return record_step;
    return RoundStep((hi - lo) / lines);
  };
  double s;
  if (!(mx > mn)) {
    // No span: one step either side of the value.
    const double magnitude = mn == 0 ? 1.0 : std::fabs(mn);
    // A single value gets a step from its own size: 5 with 10 lines gives 0.5 and the range 4.5 to
    // 5.5.
    s = step_for(0, magnitude);
    mx = mn + s;
    mn = mn - s;
  } else {
    s = step_for(mn, mx);
  }
  GridResult g = Widen(mn, mx, s);
  // A record step far too small for the range, or one lost to rounding, is dropped here and a step
  // is worked out from the span instead.
  if (g.positions > kMaxGridPositions || !(g.maximum > g.minimum)) {
    s = RoundStep((mx - mn) / lines);
    g = Widen(mn, mx, s);
  }
  g.format = FormatOf(g, mx <= 0 && mn < 0);
  return g;
}

}  // namespace comtera
