/*
 * Maps an outcome to a short fixed phrase; the views refer to string literals, so they stay valid.
 */
#include "platform/peer_outcome.h"

namespace platform {

std::string_view DescribeOutcome(PeerOutcome outcome) {
  switch (outcome) {
    case PeerOutcome::kDone: return "done";
    case PeerOutcome::kTimedOut: return "no reply";
    case PeerOutcome::kWriteFailed: return "write failed";
    case PeerOutcome::kRefused: return "refused by the peer";
    case PeerOutcome::kLineLost: return "line lost";
    case PeerOutcome::kAbandoned: return "cancelled";
    case PeerOutcome::kBusy: return "busy";
  }
  // Reached by a value with no case above, such as one cast from an integer.
  return "unknown outcome";
}

}  // namespace platform
