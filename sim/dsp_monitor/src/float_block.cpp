/*
 * Builds capture blocks of 32-bit float words and hands them to the engine to send.
 * RunFloatBlockCommand reads the options, takes either the values given or the built-in curves,
 * encodes them four bytes each and passes them on as a BlockPlan. The word limit is checked before
 * the engine is touched, so a refused command sends nothing.
 */
#include "dsp_monitor_sim/float_block.h"

#include <cmath>
#include <cstdlib>
#include <sstream>

#include "control_count.h"
#include "kerv_sim/c32_float.h"

namespace dsp_monitor_sim {

std::vector<std::uint8_t> FloatDsp32Bytes(const std::vector<double>& values) {
  std::vector<std::uint8_t> bytes;
  bytes.reserve(values.size() * 4);
  for (const double v : values) {
    const auto word = kerv_sim::EncodeC32Float(v);
    bytes.insert(bytes.end(), word.begin(), word.end());
  }
  return bytes;
}

double KnownCurveValue(int k, std::size_t i, std::size_t n) {
  // One full turn is spread over n samples. An n of 0 is taken as 1 to keep the divisions here and
  // below defined.
  const double turn = 2 * M_PI * static_cast<double>(i) / static_cast<double>(n == 0 ? 1 : n);
  switch (k) {
    case 1: return 1000 * std::sin(2 * turn);
    case 2: return 500 * std::cos(2 * turn);
    case 3: return static_cast<double>(i);
    case 4: return 250 * std::sin(3 * turn) + 100 * std::sin(5 * turn);
    // Integer division gives the quarter that i lies in, and even quarters are +1. With n = 1000,
    // i = 249 is in quarter 0 (+1) and i = 250 in quarter 1 (-1). A k outside 1 to 4 also ends
    // here.
    default: return (i * 4 / (n == 0 ? 1 : n)) % 2 == 0 ? 1.0 : -1.0;
  }
}

std::vector<double> KnownCurves(int variables, std::size_t samples) {
  std::vector<double> values;
  values.reserve(samples * static_cast<std::size_t>(variables));
  // Instants are the outer loop, so the words of one instant stay together: two variables give
  // curve 1 at 0, curve 2 at 0, curve 1 at 1 and so on.
  for (std::size_t i = 0; i < samples; ++i)
    for (int k = 1; k <= variables; ++k) values.push_back(KnownCurveValue(k, i, samples));
  return values;
}

std::string RunFloatBlockCommand(DspMonitorEngine& engine, const std::vector<std::string>& args) {
  int variables = 3;
  std::size_t samples = 1000;
  std::vector<double> given;
  bool have_given = false;
  for (const std::string& a : args) {
    if (a.rfind("vars=", 0) == 0) {
      const auto k = CountIn(a.substr(5), 1, 5);
      if (!k) return "vars takes 1 to 5\n";
      variables = static_cast<int>(*k);
    } else if (a.rfind("samples=", 0) == 0) {
      // Checked before the curves are made: a block holds no more.
      const auto n = CountIn(a.substr(8), 1, kMaxFloatBlockWords);
      if (!n) return CountRange("samples", 1, kMaxFloatBlockWords, "instants");
      samples = static_cast<std::size_t>(*n);
    } else if (a.rfind("values=", 0) == 0) {
      have_given = true;
      std::istringstream in(a.substr(7));
      // Reading may go one value past the limit, so that a list that is too long is refused below
      // and not silently cut. An item that is not a number counts as 0, and an empty list gives a
      // block without data.
      for (std::string item; std::getline(in, item, ',') && given.size() <= kMaxFloatBlockWords;)
        given.push_back(std::strtod(item.c_str(), nullptr));
    } else {
      return "unknown fblock option " + a + "\n";
    }
  }
  // The product is checked before the curves are computed. Five variables over 3276 instants make
  // 16380 words and fit in 16383; 3277 instants make 16385 and don't.
  if (!have_given && samples * static_cast<std::size_t>(variables) > kMaxFloatBlockWords)
    return "a block holds at most " + std::to_string(kMaxFloatBlockWords) + " values\n";
  const std::vector<double> values = have_given ? given : KnownCurves(variables, samples);
  // This check is for values typed in, which the one above leaves out.
  if (values.size() > kMaxFloatBlockWords)
    return "a block holds at most " + std::to_string(kMaxFloatBlockWords) + " values\n";
  BlockPlan plan;
  plan.data = FloatDsp32Bytes(values);
  plan.gap_ms = 0;
  engine.SendBlock(plan);
  return "ok, " + std::to_string(values.size()) + " values\n";
}

}  // namespace dsp_monitor_sim
