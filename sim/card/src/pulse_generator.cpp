#include "pulse_generator.h"

#include <algorithm>

#include "marvek_sim/registers.h"

namespace marvek_sim {

void PulseGenerator::PowerOn() {
  axes_ = {};
  control_ = cycle_ = min_stock_ = counter_enable_ = condition_ = 0;
  halted_ = false;
}

void PulseGenerator::ResetRunning() {
  for (Axis& axis : axes_) {
    Erase(axis);
    axis.executing = 0;
    axis.moving = false;
    axis.counter = axis.latched = 0;
  }
  condition_ = 0;
  halted_ = false;
}

std::uint64_t PulseGenerator::CycleTicks() const {
  // Bits 12-15 hold the bit-length code 0-5; this card runs codes above 5 as 5.
  const unsigned code = std::min<unsigned>(cycle_ >> 12, 5u);
  return (static_cast<std::uint64_t>(cycle_ & 0x0FFF) + 1) << (8 + code);
}

void PulseGenerator::Push(Axis& axis, std::uint16_t word) {
  if (axis.count == kFifoDepth) {
    ++axis.overflows;  // a full FIFO drops the new command
    return;
  }
  axis.fifo[(axis.head + axis.count) % kFifoDepth] = word;
  ++axis.count;
}

std::uint16_t PulseGenerator::Pop(Axis& axis) {
  const std::uint16_t word = axis.fifo[axis.head];
  axis.head = (axis.head + 1) % kFifoDepth;
  --axis.count;
  return word;
}

bool PulseGenerator::Read(std::uint32_t offset, std::uint16_t& value) {
  if (offset >= reg::PulseCommand(0) && offset <= reg::PulseCommand(5)) {
    value = axes_[(offset - reg::PulseCommand(0)) / 2].executing;
    return true;
  }
  switch (offset) {
    case reg::kFifoStatus: {
      value = 0;
      for (int a = 0; a < kAxes; ++a) {
        if (axes_[a].count == 0) value |= 1u << a;
        if (axes_[a].count == kFifoDepth) value |= 0x100u << a;
      }
      return true;
    }
    case reg::FifoStock(0):
    case reg::FifoStock(2):
    case reg::FifoStock(4): {
      const int even = static_cast<int>(offset - reg::FifoStock(0));
      value = static_cast<std::uint16_t>(axes_[even].count | (axes_[even + 1].count << 8));
      return true;
    }
    case reg::kDdaCondition:  // clears on read
      value = condition_;
      condition_ = 0;
      return true;
    case reg::kShiftOut:
      // Shifts one command out of every axis FIFO without putting it out;
      // the read returns the command taken from axis 0 (0 when it was empty).
      value = 0;
      for (int a = 0; a < kAxes; ++a) {
        if (axes_[a].count == 0) continue;
        const std::uint16_t word = Pop(axes_[a]);
        if (a == 0) value = word;
      }
      return true;
    default:
      break;
  }
  if (offset >= reg::OutputCounterLow(0) && offset < reg::OutputCounterLow(kAxes)) {
    const Axis& axis = axes_[(offset - reg::OutputCounterLow(0)) / 4];
    value = static_cast<std::uint16_t>((offset & 2) ? axis.latched >> 16 : axis.latched);
    return true;
  }
  return false;
}

bool PulseGenerator::Write(std::uint32_t offset, std::uint16_t value) {
  if (offset >= reg::PulseCommand(0) && offset <= reg::PulseCommand(5)) {
    Push(axes_[(offset - reg::PulseCommand(0)) / 2], value);
    return true;
  }
  if (offset >= reg::OutputConfig(0) && offset <= reg::OutputConfig(5)) {
    // Format, width and inversions shape the pulse train for the drive; the
    // stage's drive is wired to match, so they do not change what it counts.
    axes_[(offset - reg::OutputConfig(0)) / 2].output_config = value;
    return true;
  }
  if (offset >= reg::FifoErase(0) && offset <= reg::FifoErase(5)) {
    Erase(axes_[(offset - reg::FifoErase(0)) / 2]);  // any value empties the FIFO
    return true;
  }
  if (offset >= reg::PulseDivider(0) && offset <= reg::PulseDivider(5)) {
    // The divider slows the pulse clock within a cycle; pulse counts per cycle
    // stay as commanded, so the model only keeps the value.
    axes_[(offset - reg::PulseDivider(0)) / 2].divider = value;
    return true;
  }
  switch (offset) {
    case reg::kDdaControl:
      // A halt (emergency stop, watchdog) lasts until the start bit is written 0.
      if ((value & kStart) == 0) halted_ = false;
      control_ = value;
      return true;
    case reg::kCycle:
      cycle_ = value;  // takes effect at the next cycle boundary
      return true;
    case reg::kMinStock:
      min_stock_ = value & 0x3F;  // bits 0-5
      return true;
    case reg::kDdaClear:
      // Acts on the write that carries the bit; the divider part resets the
      // divider's pulse-clock phase, which the model does not keep.
      for (int a = 0; a < kAxes; ++a)
        if (value & (1u << a)) axes_[a].counter = 0;
      return true;
    case reg::kCounterEnable:
      counter_enable_ = value;
      return true;
    case reg::kCounterLatch:
      if (value == reg::kCounterLatchCommand)  // other values are ignored
        for (Axis& axis : axes_) axis.latched = axis.counter;
      return true;
    default:
      return false;
  }
}

void PulseGenerator::Cycle(std::int32_t out[kAxes]) {
  const bool running = EngineRunning();
  // The host is behind while a condition of an earlier cycle waits unread.
  const bool host_behind = condition_ != 0;
  for (int a = 0; a < kAxes; ++a) {
    Axis& axis = axes_[a];
    out[a] = 0;
    if (!running) continue;  // a stopped engine keeps its FIFOs
    const int before = axis.count;
    std::int32_t pulses = 0;
    if (axis.count > 0) {
      axis.executing = Pop(axis);  // a count of 0 is a real command and takes its cycle
      pulses = DecodePulseWord(axis.executing);
      axis.moving = pulses != 0;
    } else {
      // An underrun: the FIFO runs dry under a moving axis while the host has
      // not yet served the card. A sender that simply stops (the end of a
      // move) or an idle axis is no underrun.
      if (axis.moving && host_behind) ++axis.underruns;
      axis.moving = false;
      axis.executing = 0;
    }
    if (control_ & (1u << a)) out[a] = pulses;  // a disabled channel puts out nothing
    if (counter_enable_ & (1u << a)) axis.counter += static_cast<std::uint32_t>(out[a]);
    // Stock interrupt: raised when the stock falls below the minimum stock.
    if ((control_ & (0x100u << a)) && before >= min_stock_ && axis.count < min_stock_) {
      condition_ |= 1u << a;
      latch_.Raise();
    }
  }
  if (running && (control_ & kCycleInterrupt)) {
    condition_ |= 0x40;
    latch_.Raise();
  }
}

}  // namespace marvek_sim
