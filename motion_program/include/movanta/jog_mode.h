#pragma once
// Jog mode of the motion window: the jog values (kept when the window
// closes), the jogs themselves, Hold, Continue and Abort of the motion
// column, and the faces the position timer sets while jogging.
#include <cstdint>

#include "movanta/library.h"
#include "movanta/motion_values.h"

namespace movanta {

class Program;

class JogMode {
 public:
  explicit JogMode(Program& program) : program_(program) {}

  const JogValues& Values() const { return values_; }
  void SetJogMode(JogModes mode) { values_.JogMode = mode; }
  void SetAxis(std::uint8_t axis) { values_.JogAxis = axis; }
  // Pulses per second; the library's ratio follows.
  void SetSpeed(std::int32_t speed);
  void SetDistance(std::int32_t distance) { values_.JogDistance = distance; }

  // A jog button pressed: `sign` +1 or -1, the distance in library units
  // (a distance jog only).
  void Start(int sign, double distance);
  // Its release: a continuous jog ends, a distance jog runs to its end.
  void Release();

  void Hold();
  void Continue();
  void Abort();
  // tmrEncoder's faces by the group's status.
  void TickFaces(QMX_RESULT status);

 private:
  Program& program_;
  JogValues values_;
};

}  // namespace movanta
