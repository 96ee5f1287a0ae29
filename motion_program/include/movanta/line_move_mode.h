#pragma once
// Line-move mode of the motion window: the remembered line-move values, Run
// of one line move, and Repeat: a refill on the event loop (tmrRepeat) that
// keeps a few forward-back pairs queued ahead of the running one while the
// Repeat check stays ticked.
#include <cstdint>

#include "movanta/library.h"
#include "movanta/line_run.h"
#include "movanta/program_state.h"

namespace movanta {

class Program;

// The motion window's remembered line-move values: pulses, pulses per
// second, whole seconds (LineSpeed, LineDestX/Y/Z, LineDelay).
struct LineMoveMemory {
  double speed = 0;
  double x = 0;
  double y = 0;
  double z = 0;
  double delay = 0;
};

class LineMoveMode {
 public:
  explicit LineMoveMode(Program& program) : program_(program) {}

  const LineMoveMemory& Memory() const { return memory_; }
  LineMoveMemory& Memory() { return memory_; }
  // The values the last Run took, kept from one Run to the next.
  const LineRun& LastRun() const { return run_; }

  // The Repeat check's state (RepeatOn).
  bool Repeat() const { return repeat_on_; }
  void SetRepeat(bool on) { repeat_on_ = on; }
  bool Refilling() const { return refill_.active; }

  void Run();
  // tmrRepeat's tick.
  void RefillTick();
  const WindowTimer& RefillTimer() const { return timer_; }
  // The refill ends; what is queued runs on.
  void EndRefill();
  // tmrEncoder's faces by the group's status.
  void TickFaces(QMX_RESULT status);

 private:
  bool QueuePair();
  void EndQueuing(const char* call, std::int32_t code);
  void EndSingleMove(const char* call, std::int32_t code);

  Program& program_;
  LineMoveMemory memory_;
  LineRun run_;
  bool repeat_on_ = false;
  RepeatRefill refill_;
  WindowTimer timer_{kRepeatRefillMs, false};
};

}  // namespace movanta
