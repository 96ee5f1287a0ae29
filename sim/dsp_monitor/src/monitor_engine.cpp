/*
 * Turns the host's bytes into echoes, prompts and timed replies, on a clock that its callers
 * supply. Receive logs each byte and feeds TakeByte, which stores it as flash or RAM data or adds
 * it to a command line; EndLine then answers the line or starts a load. Later steps are queued by
 * At and run in Advance, so a caller has to keep calling Advance; NextDeadline says when the next
 * one is due. Replies gather in output_ until TakeOutput. Queued steps carry the generation they
 * were made in, and Reset outdates them.
 */
#include "dsp_monitor_sim/monitor_engine.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <sstream>

#include "platform/clock.h"

namespace dsp_monitor_sim {
namespace {

bool EndsLine(std::uint8_t b) { return b == '\r' || b == '\n' || b == ';' || b == 0; }

// Only the command word is put in capitals: "ef 4" gives "EF" and the argument "4", and a blank
// line gives an empty word.
std::string UpperWord(const std::string& line, std::vector<std::string>* args) {
  std::istringstream in(line);
  std::string word;
  in >> word;
  for (char& c : word) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (std::string a; in >> a;) args->push_back(a);
  return word;
}

}  // namespace

DspMonitorEngine::DspMonitorEngine() : wall_us_([] { return platform::NowUs(); }) {}
DspMonitorEngine::~DspMonitorEngine() = default;

void DspMonitorEngine::Sync(std::uint64_t now_ms) {
  now_ms_ = std::max(now_ms_, now_ms);
  synced_wall_us_ = wall_us_();
}

// Adds the whole milliseconds the wall clock has moved since the last Sync: 800000 us after a Sync
// at 0 give 800. A wall clock that went back adds nothing, as the unsigned difference would wrap.
std::uint64_t DspMonitorEngine::NowFromWall() const {
  if (!synced_wall_us_) return now_ms_;
  const std::uint64_t wall = wall_us_();
  return now_ms_ + (wall > *synced_wall_us_ ? (wall - *synced_wall_us_) / 1000 : 0);
}

void DspMonitorEngine::Receive(std::string_view bytes, std::uint64_t now_ms) {
  Sync(now_ms);
  for (const char c : bytes) {
    const auto b = static_cast<std::uint8_t>(c);
    host_log_.push_back({now_ms_, b});
    TakeByte(b);
  }
  Notify();
}

void DspMonitorEngine::TakeByte(std::uint8_t b) {
  switch (state_) {
    case State::kFlashData:
      flash_.push_back(b);
      flash_last_byte_ms_ = now_ms_;
      if (flash_.size() >= flash_expected_) {
        state_ = State::kCommand;
        Answer("PF");  // the answer to "PF" comes once the flash holds it all
      }
      return;
    case State::kRamData:
      // The quiet time that ends the download counts from the first byte on.
      if (ram_.empty()) At(now_ms_ + ram_idle_gap_ms_, [this, gen = generation_] { WatchRamIdle(gen); });
      ram_.push_back(b);
      ram_last_byte_ms_ = now_ms_;
      return;
    case State::kCommand:
      break;
  }
  if (EndsLine(b)) return EndLine(static_cast<char>(b));
  line_ += static_cast<char>(b);
  Emit(std::string(1, static_cast<char>(b)));
}

void DspMonitorEngine::EndLine(char end) {
  lines_.push_back({now_ms_, line_, end});
  std::vector<std::string> args;
  const std::string word = UpperWord(line_, &args);
  line_.clear();
  // A "PF" belongs to the "EF" just before it; empty lines (the LF of a
  // CR LF) come between them unnoticed.
  const std::uint32_t erased = erased_;
  // Cleared only after the copy: "PF" still sees the length, any other word drops it, and a second
  // "PF" finds 0.
  if (!word.empty()) erased_ = 0;
  if (word == "EF" && args.size() == 1) {
    const long n = std::strtol(args[0].c_str(), nullptr, 10);
    // A count read as zero or less, as in "EF 0" or "EF x", falls through to the immediate prompt
    // and leaves erased_ at 0.
    if (n > 0) {
      erased_ = static_cast<std::uint32_t>(n);
      const std::uint64_t gen = generation_;
      At(now_ms_ + erase_ms_, [this, gen, word] {
        if (gen == generation_) Answer(word);
      });
      return;
    }
  } else if (word == "PF" && args.empty() && erased > 0) {
    state_ = State::kFlashData;
    flash_expected_ = erased;
    flash_.clear();
    flash_last_byte_ms_ = now_ms_;
    // A finished write leaves its watch queued; the new number tells that old watch to lapse once
    // another write has begun.
    const std::uint64_t session = ++flash_session_;
    At(now_ms_ + flash_byte_timeout_ms_, [this, gen = generation_, session] { WatchFlashIdle(gen, session); });
    return;
  } else if (word == "L" && args.empty()) {
    state_ = State::kRamData;
    ram_.clear();
    return;
  }
  Answer(word);
}

// The download into RAM ends once the line has been quiet for the idle gap.
void DspMonitorEngine::WatchRamIdle(std::uint64_t gen) {
  if (gen != generation_ || state_ != State::kRamData) return;
  // With a gap of 100, a first byte at 50 sets the watch for 150; a later byte at 120 makes it
  // wait on until 220.
  if (now_ms_ >= ram_last_byte_ms_ + ram_idle_gap_ms_) {
    state_ = State::kCommand;
    Answer("L");  // the answer to "L" comes once the load is over
    return;
  }
  At(ram_last_byte_ms_ + ram_idle_gap_ms_, [this, gen] { WatchRamIdle(gen); });
}

// A flash write whose bytes stop coming is given up after the byte time-out.
void DspMonitorEngine::WatchFlashIdle(std::uint64_t gen, std::uint64_t session) {
  if (gen != generation_ || session != flash_session_ || state_ != State::kFlashData) return;
  if (now_ms_ >= flash_last_byte_ms_ + flash_byte_timeout_ms_) {
    state_ = State::kCommand;
    // Emit and not Answer, so the missing and late prompt faults for "PF" do not touch this
    // prompt.
    Emit(std::string("\r\n") + prompt_);
    return;
  }
  At(flash_last_byte_ms_ + flash_byte_timeout_ms_, [this, gen, session] { WatchFlashIdle(gen, session); });
}

void DspMonitorEngine::Answer(const std::string& word) {
  if (!word.empty() && word == faults_.no_prompt_after) return;
  const std::string reply = std::string("\r\n") + prompt_;
  if (!word.empty() && word == faults_.late_prompt_after) {
    const std::uint64_t gen = generation_;
    At(now_ms_ + faults_.late_prompt_ms, [this, gen, reply] {
      if (gen == generation_) Emit(reply);
    });
    return;
  }
  Emit(reply);
  // Checked after the reply has gone out, so the line that reaches the count still gets its prompt
  // and what follows is dropped.
  if (faults_.mute_after_lines != 0 && lines_.size() >= faults_.mute_after_lines) faults_.mute = true;
}

void DspMonitorEngine::Emit(const std::string& bytes) {
  if (!faults_.mute) output_ += bytes;
}

void DspMonitorEngine::At(std::uint64_t due, std::function<void()> action) {
  events_.emplace(due, std::move(action));
}

void DspMonitorEngine::Advance(std::uint64_t now_ms) {
  Sync(now_ms);
  while (!events_.empty() && events_.begin()->first <= now_ms_) {
    // Taken out of the queue before it runs, because an action may queue further steps; those
    // already due run in this same loop.
    auto action = std::move(events_.begin()->second);
    events_.erase(events_.begin());
    action();
  }
  if (faults_.chatter && !chatter_running_) Chatter();
}

std::optional<std::uint64_t> DspMonitorEngine::NextDeadline() const {
  if (events_.empty()) return std::nullopt;
  return events_.begin()->first;
}

std::string DspMonitorEngine::TakeOutput() {
  std::string out;
  out.swap(output_);
  return out;
}

void DspMonitorEngine::Notify() {
  if (listener_) listener_();
}

void DspMonitorEngine::SendText(const std::string& text) {
  Emit(text);
  Notify();
}

void DspMonitorEngine::SendJunk(std::size_t count) {
  std::string junk;
  while (junk.size() < count) {
    junk_seed_ = junk_seed_ * 1103515245u + 12345u;
    const char c = static_cast<char>((junk_seed_ >> 16) & 0xFF);
    if (c != '\0' && c != prompt_) junk += c;
  }
  SendText(junk);
}

void DspMonitorEngine::SendBlock(const BlockPlan& plan) {
  std::string all(1, '\0');
  const std::size_t count = plan.data.size();
  // Low byte first in two bytes, so a block can state at most 65535: 12000 goes as E0 2E.
  all += static_cast<char>(count & 0xFF);
  all += static_cast<char>((count >> 8) & 0xFF);
  all.append(plan.data.begin(), plan.data.end());
  // The block ends as every answer does, with the prompt in use.
  all += plan.text_after ? *plan.text_after : std::string("\r\n") + prompt_;
  if (plan.stall_after) all.resize(std::min(all.size(), *plan.stall_after));
  std::vector<std::size_t> cuts = plan.splits;
  std::sort(cuts.begin(), cuts.end());
  std::size_t from = 0;
  // Timed from the command, not from the last byte or tick the engine saw.
  std::uint64_t due = NowFromWall();
  const std::uint64_t gen = generation_;
  for (std::size_t i = 0; i <= cuts.size(); ++i) {
    // Offsets count from the marker byte: splits 2 and 6 of an 11-byte message give pieces of 2, 4
    // and 5 bytes, one gap apart. The extra turn sends the rest; a cut past the end is clipped.
    const std::size_t to = i < cuts.size() ? std::min(cuts[i], all.size()) : all.size();
    if (to > from) {
      std::string piece = all.substr(from, to - from);
      At(due, [this, gen, piece] {
        if (gen == generation_) Emit(piece);
      });
    }
    from = std::max(from, to);
    due += plan.gap_ms;
  }
  Notify();
}

void DspMonitorEngine::Chatter() {
  chatter_running_ = true;
  const std::uint64_t gen = generation_;
  At(now_ms_ + faults_.chatter_interval_ms, [this, gen] {
    chatter_running_ = false;
    if (gen != generation_ || !faults_.chatter) return;
    Emit("chatter " + std::to_string(++chatter_count_) + "\r\n");
    Chatter();
  });
}

// Loaded data, logs, faults and output not yet taken stay; chatter that is still switched on
// starts again with the next Advance.
void DspMonitorEngine::Reset() {
  ++generation_;
  events_.clear();
  chatter_running_ = false;
  state_ = State::kCommand;
  line_.clear();
  erased_ = 0;
  Notify();
}

}  // namespace dsp_monitor_sim
