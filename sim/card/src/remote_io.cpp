#include "remote_io.h"

#include "marvek_sim/registers.h"

namespace marvek_sim {
namespace {
constexpr std::uint16_t kSetControl = 0x0008;          // control word 1
constexpr std::uint16_t kTransmissionEnable = 0x0100;  // control word 2
constexpr std::uint16_t kTransmitting = 0x0010;        // status
}  // namespace

void RemoteIo::PowerOn() {
  for (Set& set : sets_) {  // inputs and status come from the link, not the card
    set.output = {};
    set.control = {};
    set.condition = 0;
  }
}

bool RemoteIo::Read(std::uint32_t offset, std::uint16_t& value) {
  for (int s = 0; s < kSets; ++s) {
    Set& set = sets_[s];
    if (offset >= reg::RemoteWord(s, 0, 0) && offset <= reg::RemoteWord(s, 2, 3)) {
      value = set.input[(offset - reg::RemoteWord(s, 0, 0)) / 2];
      return true;
    }
    if (offset == reg::RemoteControl(s, 0)) {
      value = set.status;
      return true;
    }
    if (offset == reg::RemoteControl(s, 1)) {  // condition, cleared by the read
      value = set.condition;
      set.condition = 0;
      return true;
    }
  }
  return false;
}

bool RemoteIo::Write(std::uint32_t offset, std::uint16_t value) {
  for (int s = 0; s < kSets; ++s) {
    Set& set = sets_[s];
    if (offset >= reg::RemoteWord(s, 0, 0) && offset <= reg::RemoteWord(s, 2, 3)) {
      set.output[(offset - reg::RemoteWord(s, 0, 0)) / 2] = value;
      return true;
    }
    for (int word = 0; word < 3; ++word) {
      if (offset == reg::RemoteControl(s, word)) {
        set.control[word] = value;
        return true;
      }
    }
  }
  return false;
}

// Input k (0-11) is word k of the set; its type sits in type register k / 4:
// register 0 in control word 2 bits 0-7, registers 1 and 2 in bits 8-15 of
// control words 1 and 0. Type codes: 1 any bit rising, 2 any bit falling,
// 3 any change; 0 no interrupt.
unsigned RemoteIo::InputType(const Set& set, int input) const {
  const int n = input % 4;
  switch (input / 4) {
    case 0: return (set.control[2] >> (2 * n)) & 3u;
    case 1: return (set.control[1] >> (8 + 2 * n)) & 3u;
    default: return (set.control[0] >> (8 + 2 * n)) & 3u;
  }
}

void RemoteIo::SetInput(int s, int word, std::uint16_t value) {
  Set& set = sets_[s];
  const std::uint16_t before = set.input[word];
  set.input[word] = value;
  const bool rose = (value & ~before) != 0;
  const bool fell = (before & ~value) != 0;
  const unsigned type = InputType(set, word);
  if ((type == 1 && rose) || (type == 2 && fell) || (type == 3 && (rose || fell))) {
    set.condition |= static_cast<std::uint16_t>(1u << word);
    latch_.Raise();
  }
}

void RemoteIo::Cycle() {
  // One link scan per cycle; the transmission interrupt (flag 12) follows
  // each scan while the set runs and its status reads transmitting.
  for (Set& set : sets_) {
    if ((set.control[1] & kSetControl) && (set.control[2] & kTransmissionEnable) &&
        (set.status & kTransmitting)) {
      set.condition |= 0x1000;
      latch_.Raise();
    }
  }
}

}  // namespace marvek_sim
