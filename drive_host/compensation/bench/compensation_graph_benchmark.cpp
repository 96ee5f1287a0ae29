// compensation_graph_benchmark: the compensation graph on a real picture box.
//   BM_RefreshAgainstBarePainter: a graph refresh (frame and four shown
//   599-point tables, each point a line piece and a filled dot) against bare
//   QPainter calls drawing the same lines and filled circles on a QImage of
//   the same size, alternately in each iteration so that a busy machine slows
//   both alike; ratio_to_bare is refresh / bare.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QApplication>
#include <QPainter>
#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "drive_compensation/compensation_editor.h"
#include "drive_compensation/compensation_graph.h"
#include "platform/ui/picture_box.h"

namespace drivara2::compensation {
namespace {

using Clock = std::chrono::steady_clock;

// One application for the whole run, never destroyed: it must outlive
// every widget, static ones included.
QApplication& App() {
  static QApplication* const app = [] {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char program[] = "compensation_graph_benchmark";
    static char* argv[] = {program, nullptr};
    return new QApplication(argc, argv);
  }();
  return *app;
}

// The editor's picture at 96 dots per inch, and the values of a table read
// from the drive.
constexpr QSize kPicture(586, 213);
constexpr int kValues = 599;

// Four shown tables of 599 values each, a wave per table.
double ValueAt(int table, int point) {
  return std::round(110 * std::sin(point / (40.0 + 15 * table) + table) + 10 * std::sin(point / 3.0));
}

struct Graph {
  bool ready = (App(), true);
  CompensationTable store;
  FormState form;
  PlotCursorState cursor;
  platform::ui::PictureBox box;
  CompensationGraph graph{box, store, form, cursor};

  Graph() {
    box.resize(kPicture);
    DeclareEditorControls(form);
    form["XMax"].text = "599";
    form["YMax"].text = "127";
    form["YMin"].text = "-127";
    for (int t = 1; t <= kTableCount; ++t) {
      std::vector<std::string> points{"2.5"};
      for (int p = 1; p <= kValues; ++p) points.push_back(std::to_string(static_cast<int>(ValueAt(t, p))));
      store.Commit(t, points, points.size());
    }
    Refresh();
  }
  void Refresh() {
    graph.Graph_Frame_Draw_TKX(599, 127, -127);
    for (std::int16_t t = 1; t <= kTableCount; ++t) graph.Curve_Draw_TKX(599, t);
    benchmark::DoNotOptimize(box.Image().constBits());
  }
};

// The same pixels of every line and dot, drawn by plain painter calls.
struct Bare {
  QImage image{kPicture, QImage::Format_RGB32};
  std::vector<std::vector<QPoint>> points;
  int radius = 0;
  const QColor colours[kTableCount] = {Qt::red, Qt::green, Qt::yellow, Qt::cyan};

  explicit Bare(Graph& g) {
    const auto pixel = [&g](double x, double y) {
      return QPoint(static_cast<int>(std::lround(g.box.ToPixelX(x))), static_cast<int>(std::lround(g.box.ToPixelY(y))));
    };
    for (int t = 1; t <= kTableCount; ++t) {
      std::vector<QPoint> table;
      for (int p = 1; p <= kValues; ++p) table.push_back(pixel(p, ValueAt(t, p)));
      points.push_back(table);
    }
    radius = static_cast<int>(std::lround(598.0 / 250 / g.box.ScaleWidth() * kPicture.width()));
  }
  void Draw() {
    image.fill(Qt::black);
    QPainter painter(&image);
    for (int t = 0; t < kTableCount; ++t) {
      painter.setPen(QPen(colours[t], 0));
      painter.setBrush(colours[t]);
      const std::vector<QPoint>& table = points[static_cast<std::size_t>(t)];
      painter.drawEllipse(table[0], radius, radius);
      for (std::size_t i = 1; i < table.size(); ++i) {
        painter.drawLine(table[i - 1], table[i]);
        painter.drawEllipse(table[i], radius, radius);
      }
    }
    painter.end();
    benchmark::DoNotOptimize(image.constBits());
  }
};

// Both sides one after the other in each iteration, each side's time summed.
struct SideBySide {
  double ours_ns = 0;
  double bare_ns = 0;
  template <class Ours, class Bare>
  void Once(Ours&& ours, Bare&& bare) {
    const auto start = Clock::now();
    ours();
    const auto middle = Clock::now();
    bare();
    const auto end = Clock::now();
    ours_ns += std::chrono::duration<double, std::nano>(middle - start).count();
    bare_ns += std::chrono::duration<double, std::nano>(end - middle).count();
  }
};

void BM_RefreshAgainstBarePainter(benchmark::State& state) {
  Graph g;
  Bare bare(g);
  SideBySide timing;
  for (auto _ : state) timing.Once([&g] { g.Refresh(); }, [&bare] { bare.Draw(); });
  const double ms_per_iteration = 1e6 * static_cast<double>(state.iterations());
  state.counters["refresh_ms"] = timing.ours_ns / ms_per_iteration;
  state.counters["bare_ms"] = timing.bare_ns / ms_per_iteration;
  state.counters["ratio_to_bare"] = timing.ours_ns / timing.bare_ns;
}
BENCHMARK(BM_RefreshAgainstBarePainter)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace drivara2::compensation

BENCHMARK_MAIN();
