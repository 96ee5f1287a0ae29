/*
 * Runs one collection as an indexed sequence of groups of small steps. Continue carries out steps
 * until one has to wait, then returns; a timer, the reply timeout or OnReceived calls it again. A
 * group's guard is tested only on entry, so clearing collecting_ skips later measuring groups but
 * still reaches the closing one, which sends the saved FA line back. The tables must be sized
 * before Start, because GroupAt takes the step count from them.
 */
#include "halvesto/collection_run.h"

namespace halvesto {
CollectionRun::CollectionRun(TickSourceFactory ticks, ChannelTables& tables, Hooks hooks)
    : wait_(ticks), reply_timeout_(ticks), tables_(tables), hooks_(std::move(hooks)) {}

void CollectionRun::Start(const CollectionInputs& inputs) {
  inputs_ = inputs;
  active_ = true;
  collecting_ = true;
  end_ = {};
  fa_changed_ = false;
  fa_line_ready_ = false;
  saved_fa_line_.clear();
  fa_catcher_.Reset();
  point_index_ = 0;
  // EnterNextGroup increments before it looks, so -1 makes group 0 the first, and the empty group_
  // sends Continue there at once.
  group_index_ = -1;
  group_ = {};
  op_index_ = 0;
  Continue();
}

// The run's groups in order (see the header); nothing past the last.
std::optional<CollectionRun::Group> CollectionRun::GroupAt(int index) const {
  // With 3 steps, indices 6 to 8 step forward to points 1 to 3, 9 to 11 handle the turn, 12 to 14
  // step back to last - 1 down to last - 3, and 15 and 16 close the run.
  const int n = tables_.Steps();
  const int last = tables_.LastPoint();
  const auto send = [](std::string text) { return Op{OpKind::kSend, std::move(text), 0}; };
  const auto wait = [](int ms) { return Op{OpKind::kWait, {}, ms}; };
  const auto point = [](int p) { return Op{OpKind::kSetPoint, {}, p}; };
  const auto read_at = [&](Group g, int p) {
    g.ops.push_back(point(p));
    g.ops.push_back(send("cl\n"));
    g.ops.push_back(wait(4000));
    for (int k = 0; k < kChannels; ++k) g.ops.push_back({OpKind::kQuery, {}, k});
    return g;
  };
  const auto step_round = [&](const std::string& step, int p) {
    return read_at(Group{Guard::kCollecting, {send(StepCommand(inputs_.axis, step)), wait(800)}}, p);
  };

  if (index == 0) return Group{Guard::kAlways, {send("fa\n"), {OpKind::kAwaitFaLine, {}, 0}}};
  if (index == 1)
    return Group{Guard::kFaLineCame,
                 {{OpKind::kSendFaChange, "fa 100 1\n", 0}, wait(100), send("pa 0 0\n"), wait(10000)}};
  if (index == 2) return Group{Guard::kCollecting, {send("oa 0 0\n"), wait(100)}};
  if (index == 3) return Group{Guard::kCollectingCloseLoop, {send("gs\n"), wait(4000)}};
  if (index == 4)
    return Group{Guard::kCollecting, {send("pa " + inputs_.start_x + " " + inputs_.start_y + "\n"), wait(10000)}};
  if (index == 5) return read_at(Group{Guard::kCollecting, {}}, 0);
  if (index <= 5 + n) return step_round(inputs_.step, index - 5);
  if (index == 6 + n) return Group{Guard::kAlways, {point(last)}};
  if (index == 7 + n) {
    // No step or "cl" comes first: the drive stands where the last forward step left it, and the
    // readings go under the point set by the group before.
    Group turn{Guard::kCollecting, {}};
    for (int k = 0; k < kChannels; ++k) turn.ops.push_back({OpKind::kQuery, {}, k});
    return turn;
  }
  if (index == 8 + n) return Group{Guard::kAlways, {wait(2000)}};
  if (index <= 8 + 2 * n) return step_round("-" + inputs_.step, last - (index - 8 - n));
  if (index == 9 + 2 * n) return Group{Guard::kCollecting, {send("pa 0 0\n"), wait(100)}};
  if (index == 10 + 2 * n)
    return Group{Guard::kAlways, {send("oa 0 0\n"), wait(100), {OpKind::kSendSavedFaLine, {}, 0}, {OpKind::kFinish, {}, 0}}};
  return std::nullopt;
}

bool CollectionRun::GuardHolds(Guard guard) const {
  switch (guard) {
    case Guard::kAlways: return true;
    case Guard::kCollecting: return collecting_;
    case Guard::kCollectingCloseLoop: return collecting_ && inputs_.close_loop;
    case Guard::kFaLineCame: return fa_line_ready_;
  }
  return false;
}

bool CollectionRun::EnterNextGroup() {
  while (true) {
    std::optional<Group> next = GroupAt(++group_index_);
    if (!next) return false;
    if (!GuardHolds(next->guard)) continue;
    group_ = std::move(*next);
    op_index_ = 0;
    return true;
  }
}

void CollectionRun::Continue() {
  while (active_) {
    if (op_index_ >= group_.ops.size()) {
      if (!EnterNextGroup()) {
        Finish();
        return;
      }
      continue;
    }
    const Op op = group_.ops[op_index_++];  // a copy: a step may replace the group
    switch (op.kind) {
      case OpKind::kSendFaChange:
        fa_changed_ = true;  // also when the write fails: the drive may hold it
        if (!SendOrEnd(op.text)) return;
        break;
      case OpKind::kSend:
        if (!SendOrEnd(op.text)) return;
        break;
      case OpKind::kWait:
        waiting_ = Waiting::kTime;
        wait_.Start(static_cast<std::uint32_t>(op.value), [this] {
          waiting_ = Waiting::kNothing;
          Continue();
        });
        return;
      case OpKind::kSetPoint:
        point_index_ = op.value;
        break;
      case OpKind::kQuery:
        // The catcher and the timeout are set up before the write, so the reply is already
        // expected when it comes. A failed write takes the wait down again through Finish, hence
        // the return either way.
        reply_catcher_.Begin(op.value);
        BeginReplyWait(Waiting::kChannelReply);
        SendOrEnd("nn" + std::to_string(op.value) + "\n");
        return;
      case OpKind::kAwaitFaLine:
        // OnReceived catches the FA line whatever the run is waiting for, so it may be here
        // already.
        if (fa_line_ready_) break;
        BeginReplyWait(Waiting::kFaLine);
        return;
      case OpKind::kSendSavedFaLine:
        if (!saved_fa_line_.empty()) {
          if (!SendOrEnd(saved_fa_line_)) return;
          // The drive has its values back, so Finish must not report the line as still owed.
          fa_changed_ = false;
        }
        break;
      case OpKind::kFinish:
        Finish();
        return;
    }
  }
}

// A failed write ends the run on the spot: unlike after a timeout, no closing commands follow.
bool CollectionRun::SendOrEnd(const std::string& text) {
  const platform::PeerResult sent = hooks_.send(text);
  if (sent.ok()) return true;
  end_ = sent;
  Finish();
  return false;
}

void CollectionRun::BeginReplyWait(Waiting what) {
  waiting_ = what;
  // Half a line left from an earlier wait must not join the new text and pass for a refusal.
  wait_lines_.Clear();
  reply_timeout_.Start(kReplyTimeoutMs, [this] { ReplyTimedOut(); });
}

void CollectionRun::EndReplyWait() {
  reply_timeout_.Cancel();
  waiting_ = Waiting::kNothing;
}

void CollectionRun::ReplyTimedOut() {
  waiting_ = Waiting::kNothing;
  end_ = {platform::PeerOutcome::kTimedOut, {}, {}};
  // A timeout at point 2 thus skips the remaining steps and goes on to the closing group. One
  // while waiting for the FA line leaves fa_line_ready_ false, so the FA change is skipped as
  // well.
  collecting_ = false;
  op_index_ = group_.ops.size();  // the rest of this group is not sent
  Continue();
}

void CollectionRun::EndReplyWaitFor(platform::PeerResult why) {
  EndReplyWait();
  end_ = std::move(why);
  collecting_ = false;
  op_index_ = group_.ops.size();  // the rest of this group is not sent
  Continue();
}

// Cuts short only a wait for a reply. During a timed wait it just clears collecting_: the wait
// runs out and the rest of that group, queries included, still goes out.
void CollectionRun::Stop() {
  collecting_ = false;
  if (waiting_ != Waiting::kFaLine && waiting_ != Waiting::kChannelReply) return;
  EndReplyWait();
  op_index_ = group_.ops.size();
  Continue();
}

// Sends no closing commands and does not call the finished hook, so the caller has to send the FA
// line back itself, as ExitClicked does.
void CollectionRun::Abandon() {
  wait_.Cancel();
  reply_timeout_.Cancel();
  waiting_ = Waiting::kNothing;
  active_ = false;
  collecting_ = false;
}

void CollectionRun::OnReceived(std::string_view chunk) {
  if (!active_) return;
  if (collecting_ && !fa_line_ready_) {
    if (std::optional<std::string> line = fa_catcher_.Feed(chunk)) {
      saved_fa_line_ = std::move(*line);
      fa_line_ready_ = true;
      if (waiting_ == Waiting::kFaLine) {
        EndReplyWait();
        Continue();
        return;
      }
    }
  }
  // The reply is looked for before a refusal, so a chunk holding both counts as a reply.
  if (waiting_ == Waiting::kChannelReply) {
    if (std::optional<std::array<std::string, 3>> words = reply_catcher_.Feed(chunk)) {
      tables_.Store(reply_catcher_.Channel(), point_index_, *words);
      EndReplyWait();
      Continue();
      return;
    }
  }
  if (waiting_ != Waiting::kChannelReply && waiting_ != Waiting::kFaLine) return;
  for (const ReceivedLine& line : wait_lines_.Feed(chunk)) {
    if (IsRefusal(line.text)) {
      EndReplyWaitFor({platform::PeerOutcome::kRefused, line.text, {}});
      return;
    }
  }
}

void CollectionRun::Finish() {
  wait_.Cancel();
  reply_timeout_.Cancel();
  waiting_ = Waiting::kNothing;
  // fa_changed_ is still set only if the FA change was tried and the saved line not sent back;
  // otherwise the line handed over is empty. It is copied before the members are cleared, and the
  // hook comes last so that it finds the run inactive.
  RunEnd end{end_, fa_changed_ ? saved_fa_line_ : std::string()};
  saved_fa_line_.clear();
  fa_line_ready_ = false;
  fa_changed_ = false;
  collecting_ = false;
  active_ = false;
  if (hooks_.finished) hooks_.finished(end);
}

}  // namespace halvesto
