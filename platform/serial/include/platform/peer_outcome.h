#pragma once
// What became of one write to a serial peer, or of one exchange (a write and
// the reply it waits for). Every program that talks to a peer looks at this
// for each of its writes, so that a refusal, a dead line and a time-out are
// told apart and reported once each, never as one another.
#include <string>
#include <string_view>

namespace platform {

enum class PeerOutcome {
  kDone,         // written (a send) or answered (an exchange)
  kTimedOut,     // written, but no complete reply within the wait
  kWriteFailed,  // the port refused the bytes; `reason` says why
  kRefused,      // the peer answered with a refusal ("?" or its error reply)
  kLineLost,     // the line hung up or failed; it is reopened before the next use
  kAbandoned,    // the user cancelled the wait
  kBusy,         // not tried: the port or the channel is in use (another
                 // exchange holds it, a block is arriving); `reason` says which
};

struct PeerResult {
  PeerOutcome outcome = PeerOutcome::kDone;
  std::string reason;  // the port's or the peer's words, where there are any
  std::string reply;   // the reply received (an exchange that got one)

  bool ok() const { return outcome == PeerOutcome::kDone; }
  // A failure of the line itself (nothing the peer said): the caller's
  // "check the cable" case.
  bool LineFault() const {
    return outcome == PeerOutcome::kTimedOut || outcome == PeerOutcome::kWriteFailed ||
           outcome == PeerOutcome::kLineLost;
  }
};

// A short English phrase for the outcome ("no reply", "line lost", ...), for
// logs and messages that add their own context.
std::string_view DescribeOutcome(PeerOutcome outcome);

}  // namespace platform
