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
// run then ends as Stop ends it and reports the time-out at its end.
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

namespace halvesto {

inline constexpr std::uint32_t kReplyTimeoutMs = 10000;

class CollectionRun {
 public:
  struct Hooks {
    std::function<void(const std::string&)> send;
    std::function<void(bool timed_out)> finished;  // the run is over, its closing steps sent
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
  enum class OpKind { kSend, kWait, kSetPoint, kQuery, kAwaitFaLine, kSendSavedFaLine, kFinish };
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
  void Finish();

  OneShotWait wait_;
  OneShotWait reply_timeout_;
  ChannelTables& tables_;
  Hooks hooks_;
  CollectionInputs inputs_;

  bool active_ = false;
  bool collecting_ = false;
  bool timed_out_ = false;
  Waiting waiting_ = Waiting::kNothing;
  int point_index_ = 0;
  bool fa_line_ready_ = false;
  std::string saved_fa_line_;
  FaLineCatcher fa_catcher_;
  ChannelReplyCatcher reply_catcher_;

  int group_index_ = -1;
  Group group_;
  std::size_t op_index_ = 0;
};

}  // namespace halvesto
