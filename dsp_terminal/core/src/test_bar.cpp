#include "comtera/test_bar.h"

#include <cstdlib>

namespace comtera {

TestAxisBits BitsOf(TestAxis axis) {
  switch (axis) {
    case TestAxis::kX: return {0x01, 0x02, 0xC6};
    case TestAxis::kY: return {0x04, 0x08, 0xC0};
    case TestAxis::kZ: return {0x10, 0x20, 0xCC};
    case TestAxis::kW: return {0x40, 0x80, 0xC5};
  }
  return {0x01, 0x02, 0xC6};
}

std::optional<int> TestBarValue(const std::string& text) {
  const long v = std::strtol(text.c_str(), nullptr, 10);
  if (std::to_string(v) != text || v < 0 || v > kMaxTestValue) return std::nullopt;
  return static_cast<int>(v);
}

void TestBarModel::Show() {
  StopRun();
  SelectAxis(TestAxis::kX);
  counters_ = {};
  position_ = 0;
  error_shown_ = false;
  access_.PortWrite(access_.Ports().control, kControlIdle);
}

void TestBarModel::SelectAxis(TestAxis axis) { axis_ = axis; }

std::optional<int> TestBarModel::CheckInput(const std::string& steps, const std::string& delay, int* step_count,
                                            int* delay_rounds) const {
  const auto s = TestBarValue(steps);
  if (!s) return control::kSteps;
  const auto d = TestBarValue(delay);
  if (!d) return control::kDelay;
  *step_count = *s;
  *delay_rounds = *d;
  return std::nullopt;
}

void TestBarModel::WriteShadow() { access_.PortWrite(access_.Ports().data, shadow_); }

void TestBarModel::BeginRun(TestDirection direction, int steps, int delay_rounds) {
  const TestAxisBits bits = BitsOf(axis_);
  direction_ = direction;
  if (direction == TestDirection::kForward) shadow_ |= bits.direction;
  else shadow_ &= static_cast<std::uint8_t>(~bits.direction);
  steps_ = steps;
  delay_ = delay_rounds;
  done_ = 0;
  wait_ = 0;
  phase_ = Phase::kStart;
  running_ = true;
}

bool TestBarModel::Round() {
  const TestAxisBits bits = BitsOf(axis_);
  while (running_) {
    if (wait_ > 0) {
      --wait_;
      return true;
    }
    switch (phase_) {
      case Phase::kStart:
        WriteShadow();
        wait_ = delay_;
        phase_ = Phase::kStepOn;
        break;
      case Phase::kStepOn:
        if (done_ >= steps_) {
          running_ = false;
          break;
        }
        shadow_ |= bits.step;
        WriteShadow();
        wait_ = delay_;
        phase_ = Phase::kStepOff;
        break;
      case Phase::kStepOff:
        shadow_ &= static_cast<std::uint8_t>(~bits.step);
        WriteShadow();
        wait_ = delay_;
        phase_ = Phase::kCount;
        break;
      case Phase::kCount: {
        const long delta = direction_ == TestDirection::kForward ? 1 : -1;
        counters_[static_cast<int>(axis_)] += delta;
        position_ += delta;
        ++done_;
        wait_ = 1;
        phase_ = Phase::kStepOn;
        break;
      }
    }
  }
  return false;
}

void TestBarModel::Reset() {
  access_.PortWrite(access_.Ports().control, BitsOf(axis_).reset);
  access_.PortWrite(access_.Ports().control, kControlIdle);
}

void TestBarModel::Tick() {
  if (access_.BoxOpen()) return;
  bool failed = false;
  const std::uint32_t status = access_.PortRead(access_.Ports().status, !error_shown_, &failed);
  if (failed) {
    error_shown_ = true;
  } else {
    bool control_failed = false;
    (void)access_.PortRead(access_.Ports().control, !error_shown_, &control_failed);
    if (control_failed) error_shown_ = true;
    status_ = {(status & 0x80) == 0 ? 1 : 0, (status >> 3) & 1 ? 1 : 0, (status >> 6) & 1 ? 1 : 0,
               (status >> 4) & 1 ? 1 : 0};
  }
  position_ = counters_[static_cast<int>(axis_)];
}

}  // namespace comtera
