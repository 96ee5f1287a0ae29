#pragma once
// Remote I/O: two link sets of twelve input and twelve output words. The
// link itself is not modelled: tests set the inputs and the status.
#include <array>
#include <cstdint>

#include "request_latch.h"

namespace marvek_sim {

class RemoteIo {
 public:
  static constexpr int kSets = 2;
  static constexpr int kWords = 12;

  explicit RemoteIo(RequestLatch& latch) : latch_(latch) {}

  void PowerOn();
  void ResetRunning(int set) { sets_[set].condition = 0; }

  bool Read(std::uint32_t offset, std::uint16_t& value);
  bool Write(std::uint32_t offset, std::uint16_t value);
  void Cycle();

  bool Pending(int set) const { return sets_[set].condition != 0; }
  void SetInput(int set, int word, std::uint16_t value);
  void SetStatus(int set, std::uint16_t status) { sets_[set].status = status; }
  std::uint16_t Output(int set, int word) const { return sets_[set].output[word]; }

 private:
  struct Set {
    std::array<std::uint16_t, kWords> input{};
    std::array<std::uint16_t, kWords> output{};
    std::array<std::uint16_t, 3> control{};
    std::uint16_t status = 0;
    std::uint16_t condition = 0;
  };

  unsigned InputType(const Set& set, int input) const;

  RequestLatch& latch_;
  std::array<Set, kSets> sets_{};
};

}  // namespace marvek_sim
