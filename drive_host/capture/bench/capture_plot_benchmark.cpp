// capture_plot_benchmark: the main plot on a real picture box.
//   BM_FullRedrawAgainstBarePolyline: a full redraw of the fullest capture
//   (its 8000 values as 3 channels of 2666 samples, or 1 channel of 8000)
//   with a new range each time, so that the frame, both grids and all
//   labels are drawn anew, and a bare QPainter polyline of the same points
//   (the samples the plot draws) on a QImage of the same size, alternately
//   in each iteration so that a busy machine slows both alike;
//   ratio_to_bare is redraw / polyline.
//   BM_KeptFrameRedrawAgainstBarePolyline: the same with the range kept, so
//   that the frame drawn once is copied back.
//   BM_CursorMoveAgainstRedraw: one cursor move (XOR line and markers
//   erased and drawn again, read-out set) against a redraw with the range
//   kept, alternately; ratio_to_redraw is move / redraw.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QApplication>
#include <QPainter>
#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "drive_capture/main_plot.h"
#include "drivara2_host/drivara2_host.h"
#include "platform/ui/picture_box.h"

namespace drivara2 {
namespace {

using Clock = std::chrono::steady_clock;
constexpr int kWidth = 1000;
constexpr int kHeight = 400;
constexpr int kValues = kCaptureBlockBytes / 4;  // one capture block
constexpr double kPeriod = 0.00025;

QApplication& App() {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  static int argc = 1;
  static char name[] = "capture_plot_benchmark";
  static char* argv[] = {name, nullptr};
  static auto* app = new QApplication(argc, argv);
  return *app;
}

struct Plot {
  bool ready = (App(), true);
  CaptureData capture;
  FormState form;
  platform::ui::PictureBox box;
  MainPlot plot{capture, form, box};

  int channels;
  int samples;

  explicit Plot(int channel_count) : channels(channel_count), samples(kValues / channel_count) {
    form.DeclareAll(kMainWindowControls);
    box.resize(kWidth, kHeight);
    capture.SetStartupValues();
    capture.setup.ChannelCount = static_cast<std::int16_t>(channels);
    capture.setup.ByteCount = 4 * channels * samples;
    capture.setup.SamplingPeriod = kPeriod;
    for (int j = 1; j <= samples; ++j) {
      const double t = j * kPeriod;
      capture.samples.at(1, 0, j) = 1000 * std::sin(2 * M_PI * 3 * t);
      capture.samples.at(2, 0, j) = 800 * std::sin(2 * M_PI * 3 * t - 0.3) + 40 * std::sin(2 * M_PI * 170 * t);
      capture.samples.at(3, 0, j) = 300 * std::cos(2 * M_PI * 7 * t);
    }
    // Recorded as a download records it: the plot reads the record.
    for (std::size_t k = 1; k <= 3; ++k) capture.setup.CapturedSignals[k] = capture.channels[k].SignalNumber;
    capture.setup.CapturedChannelCount = capture.setup.ChannelCount;
    capture.setup.CapturedByteCount = capture.setup.ByteCount;
    capture.setup.CapturedSamplingPeriod = kPeriod;
    capture.setup.DataCaptured = -1;
    plot.GridXOn = -1;
    plot.GridYOn = -1;
    plot.Graphic_Display(true);
    box.Image();
  }
  void Redraw() {
    plot.Graphic_Display(false);
    benchmark::DoNotOptimize(box.Image().constBits());
  }
};

// The points the curves join (samples 1 to N - 1), in pixels, drawn as
// plain polylines.
struct Bare {
  QImage image{kWidth, kHeight, QImage::Format_RGB32};
  std::vector<QPolygonF> lines;

  explicit Bare(Plot& p) {
    for (int k = 1; k <= p.channels; ++k) {
      QPolygonF line;
      for (int j = 1; j < p.samples; ++j)
        line << QPointF(p.box.ToPixelX((j - 1) * kPeriod), p.box.ToPixelY(p.plot.PlotValues(k)[static_cast<std::size_t>(j)]));
      lines.push_back(line);
    }
  }
  void Draw() {
    image.fill(Qt::black);
    QPainter painter(&image);
    const QColor colours[] = {Qt::red, Qt::green, Qt::yellow};
    for (std::size_t k = 0; k < lines.size(); ++k) {
      painter.setPen(QPen(colours[k], 0));
      painter.drawPolyline(lines[k]);
    }
    painter.end();
    benchmark::DoNotOptimize(image.constBits());
  }
};

// Redraws against the bare polylines; `new_range` moves YMax before each
// redraw (between two values), so that the frame cannot be copied back.
void RedrawAgainstBare(benchmark::State& state, bool new_range) {
  Plot p(static_cast<int>(state.range(0)));
  Bare bare(p);
  const std::string y_max = p.form["YMax"].text;
  double redraw_ns = 0, bare_ns = 0;
  bool flip = false;
  for (auto _ : state) {
    if (new_range) p.form["YMax"].text = (flip = !flip) ? y_max + ".5" : y_max;
    const auto t0 = Clock::now();
    p.Redraw();
    const auto t1 = Clock::now();
    bare.Draw();
    const auto t2 = Clock::now();
    redraw_ns += std::chrono::duration<double, std::nano>(t1 - t0).count();
    bare_ns += std::chrono::duration<double, std::nano>(t2 - t1).count();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["redraw_ms"] = redraw_ns / n / 1e6;
  state.counters["polyline_ms"] = bare_ns / n / 1e6;
  state.counters["ratio_to_bare"] = redraw_ns / bare_ns;
}

void BM_FullRedrawAgainstBarePolyline(benchmark::State& state) { RedrawAgainstBare(state, true); }
BENCHMARK(BM_FullRedrawAgainstBarePolyline)->Arg(3)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_KeptFrameRedrawAgainstBarePolyline(benchmark::State& state) { RedrawAgainstBare(state, false); }
BENCHMARK(BM_KeptFrameRedrawAgainstBarePolyline)->Arg(3)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CursorMoveAgainstRedraw(benchmark::State& state) {
  Plot p(3);
  constexpr int kMoves = 20;
  double move_ns = 0, redraw_ns = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    p.Redraw();
    const auto t1 = Clock::now();
    p.plot.MouseDown(1, 0, 0.5f, 0);
    p.box.Image();
    const auto t2 = Clock::now();
    // Each move as the window sees it: drawn, then the picture taken.
    for (int m = 1; m <= kMoves; ++m) {
      p.plot.MouseMove(1, 0, 0.5f + 0.003f * static_cast<float>(m), 0);
      benchmark::DoNotOptimize(p.box.Image().constBits());
    }
    const auto t3 = Clock::now();
    p.plot.MouseUp(1, 0, 0.6f, 0);
    redraw_ns += std::chrono::duration<double, std::nano>(t1 - t0).count();
    move_ns += std::chrono::duration<double, std::nano>(t3 - t2).count() / kMoves;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["move_us"] = move_ns / n / 1e3;
  state.counters["redraw_ms"] = redraw_ns / n / 1e6;
  state.counters["ratio_to_redraw"] = move_ns / redraw_ns;
}
BENCHMARK(BM_CursorMoveAgainstRedraw)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace drivara2

BENCHMARK_MAIN();
