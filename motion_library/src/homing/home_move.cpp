#include "homing/home_move.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

namespace qmx::homing {

void HomeMove::Reset() {
  planPending_ = true;
  cyclesLeft_ = step_ = remainder_ = divider_ = accumulator_ = rawOutput_ = rawTotal_ = 0;
  rawDone_ = rawZero_ = false;
  std::fill(std::begin(ring_), std::end(ring_), 0);
  ringIndex_ = 0;
  ringSum_ = ringRemainder_ = smoothedTotal_ = 0;
  finished_ = true;
}

void HomeMove::Plan(std::int64_t pulses, double findPulses) {
  planPending_ = false;
  // Never a division by a speed of 0: such speeds are refused before homing
  // starts, and anything below one pulse per cycle still ends on the plan.
  const std::int64_t speed = findPulses >= 1.0 ? static_cast<std::int64_t>(findPulses) : 1;
  const std::int64_t q = 2 * pulses / speed;
  if (q == 0) {
    step_ = pulses;
    remainder_ = 0;
    divider_ = 1;
  } else {
    divider_ = std::llabs(q);
    step_ = pulses / divider_;
    remainder_ = pulses - step_ * divider_;
  }
  cyclesLeft_ = divider_;
}

std::int32_t HomeMove::Raw() {
  rawZero_ = true;
  if (cyclesLeft_ <= 0) {
    rawOutput_ = 0;
    return 0;
  }
  // The remainder is spread over the move one pulse at a time.
  accumulator_ += remainder_;
  if (accumulator_ >= divider_) {
    accumulator_ -= divider_;
    rawOutput_ = step_ + 1;
  } else if (accumulator_ <= -divider_) {
    accumulator_ += divider_;
    rawOutput_ = step_ - 1;
  } else {
    rawOutput_ = step_;
  }
  if (rawOutput_ != 0) {
    rawTotal_ += rawOutput_;
    rawZero_ = false;
  }
  if (--cyclesLeft_ == 0) rawDone_ = true;
  return static_cast<std::int32_t>(rawOutput_);
}

std::int32_t HomeMove::Smooth(int length) {
  std::int64_t out = rawOutput_;
  if (length > 1) {
    ringSum_ += rawOutput_ - ring_[ringIndex_];
    ring_[ringIndex_] = rawOutput_;
    out = ringSum_ / length;
    // What the truncation dropped is carried and paid out whole.
    ringRemainder_ += ringSum_ - out * length;
    if (ringRemainder_ >= length) {
      ringRemainder_ -= length;
      ++out;
    } else if (ringRemainder_ <= -length) {
      ringRemainder_ += length;
      --out;
    }
    if (++ringIndex_ >= length) ringIndex_ = 0;
  }
  smoothedTotal_ += out;
  if (!rawZero_ || !rawDone_ || out != 0) {
    finished_ = false;
  } else if (smoothedTotal_ == rawTotal_) {
    finished_ = true;
  }
  return static_cast<std::int32_t>(out);
}

}  // namespace qmx::homing
