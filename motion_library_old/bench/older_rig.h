#pragma once
// The older build's side of the cycle benchmark: its own translation unit,
// so that no source sees both builds' chief headers.
#include <memory>

namespace pelmor::bench {

class OlderRig {
 public:
  explicit OlderRig(int axes);
  ~OlderRig();
  OlderRig(const OlderRig&) = delete;
  OlderRig& operator=(const OlderRig&) = delete;
  bool ok() const;
  void Tick();
  void Feed();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace pelmor::bench
