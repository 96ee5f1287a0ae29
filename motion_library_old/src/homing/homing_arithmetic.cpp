/*
 * Works out homing motion in pulses per cycle: ramp tables, speed limits, the order of axes and
 * the offset move. An offset move is set up once and then stepped each cycle; Spread deals out the
 * distance and Smooth averages it over a window. Both carry their division remainders forward, so
 * no pulse is lost.
 */
#include "homing_arithmetic.h"

#include <cmath>
#include <climits>
#include <cstdint>
#include <cstdlib>

namespace pelmor::homing {

void FillRampTable(std::int32_t* table, int length, double speed) {
  if (length < 1) length = 1;
  if (length >= kRampTableSize) length = kRampTableSize - 1;
  // Entry 0 is rest and the last entry full speed: speed 10 over length 4 gives 0, 2, 5, 7, 10.
  for (int k = 0; k <= length; ++k) table[k] = static_cast<std::int32_t>(std::trunc(speed * k / length));
}

std::uint16_t WorkingRampLength(std::uint16_t set) {
  if (set == 0) return kDefaultRamp;
  return set > kLongestRamp ? kLongestRamp : set;
}

// Slow searches get short ramps: a step of 0.4 becomes 1 with ramps of 1, and 7.9 keeps its speed
// with ramps of 7.
FindStep LimitFindStep(FindStep set) {
  if (set.step < 1.0) return {1.0, 1, 1};
  if (set.step < 10.0) {
    const auto whole = static_cast<std::uint16_t>(set.step);
    return {set.step, whole, whole};
  }
  return set;
}

double SpeedStep(double speed, const MACH_PARAM& record, double periodMs, double rateCap) {
  double rate = speed / (record.dfPitch / record.dfGearRatio);
  const double top = record.wRPM * rateCap;
  if (rate > top) rate = top;
  // Speed 100, pitch 10 and gear ratio 2 give rate 20; at 1000 pulses and 2 ms that is 40 pulses a
  // cycle, if below the cap.
  return periodMs * rate * record.dwPPR * 0.001;
}

std::int32_t OffsetPulses(const MACH_PARAM& record) {
  const double p = std::trunc(record.dwPPR * record.dfGearRatio * record.HomeConfig.dfOffset / record.dfPitch);
  if (std::isnan(p)) return 0;  // a record without a pitch: no offset to move
  if (p < -2147483648.0) return INT32_MIN;
  return p > 2147483647.0 ? INT32_MAX : static_cast<std::int32_t>(p);
}

void BuildOrderTable(const std::uint8_t (&order)[kHomeAxes], OrderTable& table) {
  table = {};
  for (std::uint8_t o : order)
    if (o != kNotHomed) ++table.orderedCount;
  int placed = 0;
  // Gaps stay as empty steps: orders 0, 2, 2 give three steps holding 1, 0 and 2 axes.
  for (int k = 0; k < kHomeAxes && placed < table.orderedCount; ++k) {
    OrderTable::Step& s = table.step[k];
    for (int i = 0; i < kHomeAxes; ++i)
      if (order[i] == k) s.axis[s.count++] = i;
    placed += s.count;
    table.stepCount = k + 1;
  }
}

void OffsetMove::Clear() { *this = OffsetMove{}; }

void OffsetMove::SetUp(std::int32_t distance, double findStep) {
  Clear();
  done_ = false;
  const auto f = static_cast<std::int32_t>(std::trunc(findStep));
  // Twice the cycles the find speed would need, so about half that speed. Distance 1000 at 300
  // gives 6 cycles of 166, remainder 4. The 64-bit product keeps the doubling from overflowing.
  const std::int64_t q = f != 0 ? 2 * static_cast<std::int64_t>(distance) / f : 0;
  if (q == 0) {
    base_ = distance;
    cycles_ = cyclesTotal_ = 1;
    return;
  }
  const auto n = static_cast<std::int32_t>(std::llabs(q));
  base_ = distance / n;
  remainder_ = distance - base_ * n;
  cycles_ = cyclesTotal_ = n;
}

void OffsetMove::Spread() {
  idle_ = true;
  if (cycles_ == 0) {
    pulse_ = 0;
    return;
  }
  // Remainder 4 over 6 cycles adds one pulse in four of them, which completes the 1000.
  accum_ += remainder_;
  pulse_ = base_;
  if (accum_ >= cyclesTotal_) {
    accum_ -= cyclesTotal_;
    ++pulse_;
  } else if (accum_ <= -cyclesTotal_) {
    accum_ += cyclesTotal_;
    --pulse_;
  }
  if (pulse_ != 0) {
    idle_ = false;
    generated_ += pulse_;
  }
  if (--cycles_ == 0) generatedAll_ = true;
}

std::int32_t OffsetMove::Smooth(std::uint16_t window) {
  std::int32_t out = pulse_;
  if (window > 1) {
    const std::int32_t w = window >= kRampTableSize ? kRampTableSize - 1 : window;
    if (index_ >= w) index_ = 0;
    sum_ += pulse_ - window_[index_];
    window_[index_] = pulse_;
    out = sum_ / w;
    carry_ += sum_ - out * w;
    if (carry_ >= w) {
      carry_ -= w;
      ++out;
    } else if (carry_ <= -w) {
      carry_ += w;
      --out;
    }
    if (++index_ == w) index_ = 0;
  }
  emitted_ += out;
  // An empty cycle alone is not the end; the window must have drained until emitted pulses equal
  // generated ones.
  done_ = idle_ && generatedAll_ && out == 0 && generated_ == emitted_;
  return out;
}

std::int32_t OffsetMove::Step(std::uint16_t window) {
  Spread();
  return Smooth(window);
}

}  // namespace pelmor::homing
