#pragma once
// A run of the command program from the program window: Run and Stop in
// program mode, and what the position timer does while it runs: the live
// trace, the highlight of the running row and the end of the run.
#include <cstdint>

#include "movanta/function.h"
#include "movanta/library.h"

namespace movanta {

class Program;

class ProgramRun {
 public:
  // The position timer's pace in the program window: fine enough for the
  // trace while a run moves the axes, the read-outs' pace at rest (ticking
  // every 1 ms with nothing to trace cost a fifth of a core).
  static constexpr int kTracePaceMs = 1;
  static constexpr int kRestPaceMs = 200;

  explicit ProgramRun(Program& program) : program_(program) {}

  bool Running() const { return running_; }
  // The row the library runs (the program list's highlight).
  int HighlightRow() const { return highlight_row_; }
  // Pulses the program commanded so far, and the end of the live trace.
  const Point& CommandPulses() const { return command_pulses_; }
  const Point& TracePoint() const { return trace_point_; }
  // The position timer's reading of the commanded pulses.
  void SetCommandPulses(const Point& pulses) { command_pulses_ = pulses; }
  // The trace starts afresh at the origin (Reset, Clear, a new program).
  void ClearTrace();
  void ClearHighlight() { highlight_row_ = 0; }
  void SetHighlightRow(int row) { highlight_row_ = row; }
  // A Run in any mode starts with no program run.
  void MarkStopped() { running_ = false; }

  void Run();
  void Stop();
  // tmrEncoder's part in program mode.
  void Tick();

 private:
  void WindowButtonsBlue(bool blue);

  Program& program_;
  bool running_ = false;
  int highlight_row_ = 0;
  Point command_pulses_;
  Point trace_point_;
};

}  // namespace movanta
