#pragma once
// The collection run as a step sequencer on the event loop: each step sends
// a command or waits, and the loop stays free between steps, so receive
// events, Stop and Exit are handled as they come and no wait nests another.
//
// Order (N steps of S um, LF after every command):
//   "fa" and its reply line (kept to give the drive its FA values back);
//   "fa 100 1", 100 ms, "pa 0 0", 10 s; "oa 0 0", 100 ms;
//   close loop: "gs", 4 s; "pa X Y", 10 s; point 0: "cl", 4 s, "nn0".."nn5";
//   forward, i = 1..N: the step, 800 ms, point i: "cl", 4 s, "nn0".."nn5";
//   point 2N+1 read again at the turn, 2 s;
//   backward, i = 1..N: the step back, 800 ms, point 2N+1-i: "cl", 4 s, "nn0".."nn5";
//   "pa 0 0", 100 ms; then always "oa 0 0", 100 ms and the kept fa line.
// A group runs only while collecting (the fa restore only when the fa line
// came); once begun, a group runs to its end, except that Stop during a reply
// wait ends that reading. Each reply wait ends after 10 s at the latest; the
// run then ends as Stop ends it and reports the time-out at its end. A
// refusal answered in a reply wait ends the run the same way. A command that
// does not go out (line lost, write refused) ends the run at once: nothing
// more is sent on that line.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "halvesto/channel_table.h"
#include "halvesto/collection_inputs.h"
#include "halvesto/reply_lines.h"
#include "halvesto/wait_clock.h"
#include "platform/peer_outcome.h"

namespace halvesto {

inline constexpr std::uint32_t kReplyTimeoutMs = 10000;

// Why a run ended. kDone: it ran to its end or was stopped; kTimedOut: no
// reply; kRefused: an unexpected reply (the drive's line in `reason`);
// kLineLost / kWriteFailed: a command did not go out.
struct RunEnd {
  platform::PeerResult result;
  // The FA line the drive was not given back after "fa 100 1"; empty when
  // it was, or when its values were never changed.
  std::string fa_line_kept;
};

class CollectionRun {
 public:
  struct Hooks {
    std::function<platform::PeerResult(const std::string&)> send;
    std::function<void(const RunEnd&)> finished;  // the run is over, its closing steps sent
  };

  CollectionRun(TickSourceFactory ticks, ChannelTables& tables, Hooks hooks);

  // Starts a run of tables.Steps() steps; the inputs were accepted.
  void Start(const CollectionInputs& inputs);
  // Stop: no further group begins; a reply wait in progress ends.
  void Stop();
  // Exit: everything pending is dropped and nothing more is sent.
  void Abandon();
  void OnReceived(std::string_view chunk);

  bool Active() const { return active_; }
  bool Collecting() const { return collecting_; }
  bool AwaitingReply() const { return waiting_ == Waiting::kChannelReply; }
  int PointIndex() const { return point_index_; }
  // The fa line to give back to the drive; empty until it came.
  const std::string& SavedFaLine() const { return saved_fa_line_; }

 private:
  enum class Waiting { kNothing, kTime, kFaLine, kChannelReply };
  enum class Guard { kAlways, kCollecting, kCollectingCloseLoop, kFaLineCame };
  enum class OpKind { kSend, kSendFaChange, kWait, kSetPoint, kQuery, kAwaitFaLine, kSendSavedFaLine, kFinish };
  struct Op {
    OpKind kind;
    std::string text;
    int value = 0;
  };
  struct Group {
    Guard guard = Guard::kAlways;
    std::vector<Op> ops;
  };

  std::optional<Group> GroupAt(int index) const;
  bool GuardHolds(Guard guard) const;
  bool EnterNextGroup();
  void Continue();
  void BeginReplyWait(Waiting what);
  void EndReplyWait();
  void ReplyTimedOut();
  // Ends a reply wait early for `why`; the closing steps follow.
  void EndReplyWaitFor(platform::PeerResult why);
  // Sends; a command that did not go out ends the run. False then.
  bool SendOrEnd(const std::string& text);
  void Finish();

  OneShotWait wait_;
  OneShotWait reply_timeout_;
  ChannelTables& tables_;
  Hooks hooks_;
  CollectionInputs inputs_;

  bool active_ = false;
  bool collecting_ = false;
  platform::PeerResult end_;
  bool fa_changed_ = false;  // "fa 100 1" went out and the saved line not yet back
  Waiting waiting_ = Waiting::kNothing;
  int point_index_ = 0;
  bool fa_line_ready_ = false;
  std::string saved_fa_line_;
  FaLineCatcher fa_catcher_;
  ChannelReplyCatcher reply_catcher_;
  LineSplitter wait_lines_;  // what arrives during a reply wait, for a refusal

  int group_index_ = -1;
  Group group_;
  std::size_t op_index_ = 0;
};

}  // namespace halvesto
