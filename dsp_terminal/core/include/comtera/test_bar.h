#pragma once
// The "Test Zepra" bar without its widgets: a four-axis stepper test board on
// the parallel port. Step and direction bits of the selected axis go to the
// data register, Reset bytes to the control register, the axes' status lines
// come from the status register. A run is driven in rounds: each Round call
// is one round of the event loop, the delay counts rounds, not time.
#include <array>
#include <optional>
#include <string>

#include "comtera/lpt_access.h"
#include "comtera/settings_forms.h"

namespace comtera {

enum class TestAxis { kX = 0, kY = 1, kZ = 2, kW = 3 };
enum class TestDirection { kForward, kBackward };

struct TestAxisBits {
  std::uint8_t step;
  std::uint8_t direction;
  std::uint8_t reset;
};
TestAxisBits BitsOf(TestAxis axis);

inline constexpr std::uint8_t kControlIdle = 0xC4;
inline constexpr int kMaxTestValue = 1000000;
inline constexpr char kTestInputText[] = "Please enter an integer between 0 and 1000000";

namespace control {
inline constexpr int kSteps = 1025;
inline constexpr int kDelay = 1026;
}  // namespace control

// Steps or delay as typed: the number only when its decimal text is the
// text exactly and it lies in 0..1000000.
std::optional<int> TestBarValue(const std::string& text);

class TestBarModel {
 public:
  explicit TestBarModel(LptAccess& access) : access_(access) {}

  // The bar is shown: axis X, counters zero, the control register idle.
  void Show();
  void Hide() { StopRun(); }
  void SelectAxis(TestAxis axis);
  TestAxis Axis() const { return axis_; }

  // Steps and delay checked; the failing edit's control id otherwise.
  std::optional<int> CheckInput(const std::string& steps, const std::string& delay, int* step_count,
                                int* delay_rounds) const;
  // Starts a run: forward sets the axis's direction bit, backward clears it.
  void BeginRun(TestDirection direction, int steps, int delay_rounds);
  // One round of the run; false once it has ended.
  bool Round();
  bool Running() const { return running_; }
  TestDirection RunDirection() const { return direction_; }
  void StopRun() { running_ = false; }
  // A port error's box is open (nothing should start another port access).
  bool BoxOpen() const { return access_.BoxOpen(); }

  // "Reset": the axis's Reset byte, then the idle byte, to the control register.
  void Reset();
  // The 50 ms timer: reads the status lines (a port error is shown once per
  // showing of the bar; while a box is open nothing is read).
  void Tick();

  long Position() const { return position_; }
  const std::array<long, 4>& Counters() const { return counters_; }
  // X, Y, Z, W status values (0/1).
  const std::array<int, 4>& Status() const { return status_; }
  std::uint8_t Shadow() const { return shadow_; }

 private:
  enum class Phase { kStart, kStepOn, kStepOff, kCount };
  void WriteShadow();

  LptAccess& access_;
  TestAxis axis_ = TestAxis::kX;
  std::uint8_t shadow_ = 0;
  std::array<long, 4> counters_{};
  long position_ = 0;
  std::array<int, 4> status_{};
  bool error_shown_ = false;

  bool running_ = false;
  TestDirection direction_ = TestDirection::kForward;
  Phase phase_ = Phase::kStart;
  int steps_ = 0, done_ = 0, delay_ = 0, wait_ = 0;
};

}  // namespace comtera
