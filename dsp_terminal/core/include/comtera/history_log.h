#pragma once
// The History bar's list: the program's last 500 messages, the newest
// selected.
#include <deque>
#include <string>

namespace comtera {

class HistoryLog {
 public:
  static constexpr std::size_t kMaxLines = 500;

  void Add(std::string line) {
    if (lines_.size() >= kMaxLines) lines_.pop_front();
    lines_.push_back(std::move(line));
  }
  const std::deque<std::string>& Lines() const { return lines_; }
  // The selected line: always the last one added (-1 while empty).
  int Selected() const { return static_cast<int>(lines_.size()) - 1; }

 private:
  std::deque<std::string> lines_;
};

}  // namespace comtera
