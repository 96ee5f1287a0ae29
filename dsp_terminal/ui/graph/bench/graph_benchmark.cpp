// The graph code against bare loops doing the same essential work, with the
// three ratios printed after the runs:
//  - decoding a full 66000-byte "Float DSP32" block of five variables against
//    converting the same words into three arrays;
//  - repainting a plot of 15 curves of 33000 samples against 15 bare
//    polylines of the same points on the same image;
//  - the harmonic analysis of 33000 samples and 140 orders against a bare
//    loop of cos and sin over the same angles.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPainter>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "comtera/graph/c32_single.h"
#include "comtera/graph/graph_decoding.h"
#include "comtera/graph/harmonic_analysis.h"
#include "comtera/ui/graph/graph_paint_support.h"
#include "comtera/ui/graph/plot_painter.h"

namespace comtera {
namespace {

// Packs a value into one word: a signed exponent in the top 8 bits, the sign in bit 23 and a
// 23-bit fraction below it. Zero needs its own word with exponent -128, because an all-zero word
// means 1.0. For 3.0, frexp gives m = 0.75 and e = 2, so the fraction is 0.5 x 2^23 = 0x400000 and
// the word is 0x01400000.
std::uint32_t C32Of(double v) {
  // Exponent and fraction of v (v != 0) as the DSP's word.
  if (v == 0) return 0x80000000u;
  int e = 0;
  const double m = std::frexp(v, &e);  // v = m 2^e, 0.5 <= |m| < 1
  if (m > 0) {
    const auto f = static_cast<std::uint32_t>((2 * m - 1) * 8388608.0) & 0x7FFFFFu;
    // The leading 1 of 2m is implied, so only the part above it is stored. A negative exponent
    // wraps in the cast and the shift keeps its low 8 bits: 0.5 has e - 1 = -1 and gives
    // 0xFF000000.
    return static_cast<std::uint32_t>(e - 1) << 24 | f;
  }
  const auto f = static_cast<std::uint32_t>((2 + 2 * m) * 8388608.0) & 0x7FFFFFu;  // -(2 - f) 2^(e-1)
  return static_cast<std::uint32_t>(e - 1) << 24 | 0x800000u | f;
}

// Makes 16500 words of 4 bytes, 66000 bytes in all. The term i % 5 gives each of the five
// interleaved variables its own offset of 0 to 4.
std::vector<std::uint8_t> FullBlock() {
  std::vector<std::uint8_t> bytes;
  for (int i = 0; i < 16500; ++i) {
    const std::uint32_t w = C32Of(1000 * std::sin(i * 0.001) + (i % 5));
    // Lowest byte first, the order in which the bare loop puts the words together again.
    for (int b = 0; b < 4; ++b) bytes.push_back(static_cast<std::uint8_t>(w >> (8 * b)));
  }
  return bytes;
}

void BM_DecodeFullBlock(benchmark::State& state) {
  GraphRawBlock block;
  CSysState settings;
  settings.array.variable_kind = {1, 2, 3, 4, 4};
  GraphData data(block, settings);
  // The block is filled before the timed loop, so only Decode is measured.
  data.ReplaceBlock(FullBlock());
  for (auto _ : state) {
    data.Decode();
    benchmark::DoNotOptimize(data.Curves().Curve(15)[100]);
  }
}

// The baseline for decoding: one conversion per word and three stores. The arrays are allocated
// outside the timed loop, so allocation does not count.
void BM_BareConvertIntoThreeArrays(benchmark::State& state) {
  const std::vector<std::uint8_t> bytes = FullBlock();
  std::vector<double> a(16500), b(16500), c(16500);
  for (auto _ : state) {
    for (std::size_t i = 0; i < 16500; ++i) {
      const std::uint8_t* p = &bytes[i * 4];
      const std::uint32_t w = std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
                              std::uint32_t{p[3]} << 24;
      const double v = C32FloatToSingle(w);
      a[i] = v;
      b[i] = v;
      c[i] = v;
    }
    // Passing the pointers makes the stores observable, so the compiler cannot drop them.
    benchmark::DoNotOptimize(a.data());
    benchmark::DoNotOptimize(b.data());
    benchmark::DoNotOptimize(c.data());
  }
}

// The shared setup of both drawing benchmarks, so that they work on the same curves, scales and
// image size. It holds fonts and metrics, so a QApplication must exist before one is built.
struct PlotRig {
  PlotRig() : model(curves, settings) {
    curves.count = kCurveCapacity;
    for (int c = 0; c < kCurveCount; ++c) {
      for (std::uint32_t i = 0; i < curves.count; ++i)
        curves.Curve(c)[i] = c == 0 ? i * 0.00015 : std::sin(i * 0.0004 * c) * 100 + c;
      settings.curves[static_cast<std::size_t>(c)].state = 2;
    }
    // The curves and their states are filled in before the model opens. The size matches the image
    // below.
    model.Open(617, 512, metrics);
    model.UpdateTwoDisplayed();
  }
  CurveTable curves;
  CSysState settings;
  ui::QtTextMetrics metrics{QFont("Courier New", 10)};
  GraphWindowModel model;
  QImage image{617, 512, QImage::Format_RGB32};
};

// The painter lives outside the loop, so its buffers are reused from one repaint to the next.
void BM_PlotRepaint(benchmark::State& state) {
  PlotRig rig;
  ui::PlotPainter painter;
  const QFont font("Courier New", 10);
  for (auto _ : state) {
    painter.Paint(rig.image, rig.model, font);
    benchmark::DoNotOptimize(rig.image.constBits());
  }
}

// The samples are mapped to pixels before timing starts, with the model's own scales, so the loop
// measures drawing alone. The repaint it is compared with also maps samples and draws the rest of
// the plot.
void BM_BarePolylines(benchmark::State& state) {
  PlotRig rig;
  std::vector<std::vector<QPoint>> points(kCurveCount);
  const AxisScale x = rig.model.XScale();
  for (int c = 1; c < kCurveCount; ++c) {
    const AxisScale y = rig.model.YScale(c);
    for (std::uint32_t i = 0; i < rig.curves.count; ++i)
      points[static_cast<std::size_t>(c)].emplace_back(rig.model.PixelX(x, rig.curves.Curve(0)[i]),
                                                       rig.model.PixelY(y, rig.curves.Curve(c)[i]));
  }
  for (auto _ : state) {
    QPainter p(&rig.image);
    for (int c = 1; c < kCurveCount; ++c) {
      const CurveRecord& r = rig.settings.curves[static_cast<std::size_t>(c)];
      p.setPen(ui::CurvePen(ui::FromColorRef(r.curve_colour), r.line_weight, r.line_style));
      p.drawPolyline(points[static_cast<std::size_t>(c)].data(), static_cast<int>(rig.curves.count));
    }
    // Painting must be finished before the image's pixels are read.
    p.end();
    benchmark::DoNotOptimize(rig.image.constBits());
  }
}

// 33000 samples over 32999 x 0.00015 = 4.94985 units of x, made of a sine at 40 and a weaker
// cosine at 120.
struct AnalysisRig {
  AnalysisRig() : x(33000), y(33000) {
    for (std::size_t i = 0; i < x.size(); ++i) {
      x[i] = i * 0.00015;
      y[i] = std::sin(x[i] * 40) + 0.3 * std::cos(x[i] * 120);
    }
  }
  std::vector<double> x, y;
};

void BM_HarmonicAnalysis(benchmark::State& state) {
  AnalysisRig rig;
  FourierTables tables;
  for (auto _ : state) {
    // Both indices are inclusive sample numbers: 32999 is the last element of the rig's arrays.
    HarmonicAnalysis(0, 32999, rig.x.data(), rig.y.data(), 140, tables);
    benchmark::DoNotOptimize(tables.amplitude[1]);
  }
}

// Orders 0 to 140 over 32999 samples make 141 x 32999 = 4652859 pairs of cos and sin. The last
// sample only closes the span that sets omega.
void BM_BareCosSin(benchmark::State& state) {
  AnalysisRig rig;
  const double omega = kTwoPi / (rig.x[32999] - rig.x[0]);
  for (auto _ : state) {
    double sum = 0;
    for (int k = 0; k <= 140; ++k) {
      double c = 0, s = 0;
      for (std::uint32_t i = 0; i < 32999; ++i) {
        const double theta = (rig.x[i] - rig.x[0]) * k * omega;
        c += std::cos(theta);
        s += std::sin(theta);
      }
      // Folding both sums into one result that is used keeps the inner loops from being optimised
      // away.
      sum += c + s;
    }
    benchmark::DoNotOptimize(sum);
  }
}

// The two benchmarks of a ratio must share a unit, because the reporter stores times already
// converted to it.
BENCHMARK(BM_DecodeFullBlock)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareConvertIntoThreeArrays)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlotRepaint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BarePolylines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HarmonicAnalysis)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareCosSin)->Unit(benchmark::kMillisecond);

// Keeps each run's times by benchmark name for main, and still prints the usual table. If a name
// is reported again, the later time replaces the earlier one.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      times[r.benchmark_name()] = r.GetAdjustedRealTime();
      cpu[r.benchmark_name()] = r.GetAdjustedCPUTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> times;
  std::map<std::string, double> cpu;
};

}  // namespace
}  // namespace comtera

int main(int argc, char** argv) {
  // Qt picks its platform when QApplication is constructed, so the variable must be set first. A
  // value already in the environment is kept.
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  comtera::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  auto ratio = [&](const char* ours, const char* bare, double limit) {
    const auto a = reporter.times.find(ours), b = reporter.times.find(bare);
    // A command-line filter can leave out either benchmark; the ratio is then skipped without a
    // message.
    if (a == reporter.times.end() || b == reporter.times.end() || b->second <= 0) return;
    const double real = a->second / b->second;
    const double processor = reporter.cpu[ours] / reporter.cpu[bare];
    // Only real time is held against the limit. For example, 300 against 200 gives 1.50, which is
    // within 2.0. A "NO" is only printed, and the exit code stays 0.
    std::printf("%-20s / %-29s = %.2f real, %.2f cpu (within %.1f: %s)\n", ours, bare, real, processor, limit,
                real <= limit ? "yes" : "NO");
  };
  ratio("BM_DecodeFullBlock", "BM_BareConvertIntoThreeArrays", 2.0);
  ratio("BM_PlotRepaint", "BM_BarePolylines", 1.5);
  ratio("BM_HarmonicAnalysis", "BM_BareCosSin", 1.5);
  benchmark::Shutdown();
  return 0;
}
