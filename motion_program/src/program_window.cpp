#include "movanta/program_window.h"

#include <cmath>

#include "movanta/program.h"

namespace movanta {

namespace {
constexpr int kScale = 200000;
constexpr int kStep = 50000;
constexpr double kViaMarkRadius = 2000;
constexpr double kTurn = 2 * kPi;

// The angle taken into [0, kTurn).
double Wrapped(double angle) {
  angle = std::fmod(angle, kTurn);
  return angle < 0 ? angle + kTurn : angle;
}
}  // namespace

ArcSweep SweepThrough(const Point& start, const Point& via, const Point& end, const Point& centre) {
  const double a_s = QuadrantAngle(start, centre);
  const double a_e = QuadrantAngle(end, centre);
  const double a_v = QuadrantAngle(via, centre);
  // Counter-clockwise from a_s, the via point comes before the end point
  // exactly when the arc from a_s to a_e passes through it.
  const double to_via = Wrapped(a_v - a_s);
  const double to_end = Wrapped(a_e - a_s);
  if (to_via <= to_end) return {a_s, a_e};
  return {a_e, a_s};
}

ProgramWindow::ProgramWindow(Program& program) : program_(program) {}

// The picture the view has set at the time, never one kept from before.
PathCanvas& ProgramWindow::canvas() { return program_.Canvas(); }

// An empty program, list and picture; the trace starts again at the origin.
void ProgramWindow::Empty() {
  rows_.clear();
  lines_.clear();
  list_selected_ = -1;
  canvas().Clear();
  PathEnd = {};
  program_.CommandRun().ClearTrace();
  DrawScale(kScale, kStep);
}

void ProgramWindow::Load() {
  Empty();
  program_.CommandRun().ClearHighlight();
  SelectedRow = 0;
  program_.SetEncoderInterval(ProgramRun::kRestPaceMs);
}

void ProgramWindow::DrawScale(int scale, int step) {
  canvas().Line({double(-scale), 0}, {double(scale), 0}, kScaleColour);
  canvas().Line({0, double(-scale)}, {0, double(scale)}, kScaleColour);
  DrawLines(scale, step);
}

void ProgramWindow::DrawLines(int scale, int step) {
  const double t = scale / 100;
  for (int v = -scale; v <= scale; v += step) {
    canvas().Line({-t, double(v)}, {t, double(v)}, kScaleColour);
    canvas().Label({t, double(v)}, FormatNumber(v), kScaleColour, PathCanvas::Anchor::TopLeft);
    canvas().Line({double(v), -t}, {double(v), t}, kScaleColour);
    if (v != 0) canvas().Label({double(v), -0.05}, FormatNumber(v), kScaleColour, PathCanvas::Anchor::TopCentre);
  }
}

Point ProgramWindow::DrawRow(const ProgramRow& row, const Point& s) {
  switch (row.Kind) {
    case RowKind::Line: {
      const Point e{s.x + row.DestX, s.y + row.DestY};
      canvas().Line(s, e, kPathColour);
      return e;
    }
    case RowKind::Circle:
      canvas().Circle({s.x + row.RefX, s.y + row.RefY}, std::hypot(row.RefX, row.RefY), kPathColour);
      return s;
    case RowKind::Arc: {
      const Point v{s.x + row.RefX, s.y + row.RefY};
      const Point e{s.x + row.DestX, s.y + row.DestY};
      // Each arc is judged by its own centre.
      ArcRejected = false;
      const Point c = CircleCentre3P(s, v, e, program_.messages(), ArcRejected);
      if (ArcRejected) return s;
      canvas().Circle(v, kViaMarkRadius, kViaMarkColour);
      const ArcSweep sweep = SweepThrough(s, v, e, c);
      canvas().Arc(c, std::hypot(v.x - c.x, v.y - c.y), sweep.from, sweep.to, kPathColour);
      return e;
    }
  }
  return s;
}

void ProgramWindow::Append(const ProgramRow& row, std::string line) {
  PathEnd = DrawRow(row, PathEnd);
  rows_.push_back(row);
  lines_.push_back(std::move(line));
  list_selected_ = static_cast<int>(lines_.size()) - 1;
  SelectedRow = list_selected_;
  DeleteBlue = true;
  ClearBlue = true;
}

void ProgramWindow::Highlight(int row) {
  if (row < 0 || row >= static_cast<int>(lines_.size())) {
    list_selected_ = -1;
    return;
  }
  list_selected_ = row;
  SelectedRow = row;
}

void ProgramWindow::lstStatus_Click(int position) {
  list_selected_ = position;
  SelectedRow = position;
}

void ProgramWindow::picCmdDelete_MouseDown() {
  // Inert while a program runs: the rows are being carried out.
  if (program_.ProgramRunning()) return;
  DeleteBlue = false;
  if (lines_.empty()) return;
  if (SelectedRow < 0 || SelectedRow >= static_cast<int>(lines_.size())) return;
  lines_.erase(lines_.begin() + SelectedRow);
  rows_.erase(rows_.begin() + SelectedRow);
  Redraw();
}

// The last row selected, the picture drawn afresh from the rows.
void ProgramWindow::Redraw() {
  list_selected_ = static_cast<int>(lines_.size()) - 1;
  SelectedRow = list_selected_;
  canvas().Clear();
  DrawScale(kScale, kStep);
  Point start;
  for (const ProgramRow& row : rows_) start = DrawRow(row, start);
  PathEnd = start;
}

void ProgramWindow::Restore(const CommandProgram& rows, const std::vector<std::string>& lines) {
  if (rows.empty() || rows.size() != lines.size()) return;
  rows_ = rows;
  lines_ = lines;
  Redraw();
  DeleteBlue = true;
}

void ProgramWindow::picCmdDelete_MouseUp() {
  if (program_.ProgramRunning()) return;
  DeleteBlue = !lines_.empty();
}

void ProgramWindow::picCmdClear_MouseDown() {
  // A reset under moving axes would zero the counters while they still move.
  if (program_.ProgramRunning()) return;
  Empty();
  program_.library().QMX_ResetMotion();
}

void ProgramWindow::picCmdClear_MouseUp() {
  if (!program_.ProgramRunning()) ClearBlue = true;
}

void ProgramWindow::picCmdEditor_MouseUp() {
  if (!program_.ProgramRunning()) EditorBlue = true;
}

}  // namespace movanta
