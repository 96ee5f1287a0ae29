#pragma once
// For tests and benchmarks that only ask whether the drive answered (a
// refusal is an answer): the program itself acts on the outcome.
#include <cstdint>

#include "platform/peer_outcome.h"

namespace drivara2 {

inline bool DriveAnswered(const platform::PeerResult& r) {
  return r.outcome == platform::PeerOutcome::kDone || r.outcome == platform::PeerOutcome::kRefused;
}

// 0 when the drive answered, -1 when it did not.
inline std::int16_t AnsweredCode(const platform::PeerResult& r) { return DriveAnswered(r) ? 0 : -1; }

}  // namespace drivara2
