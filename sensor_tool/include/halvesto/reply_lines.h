#pragma once
// Picks the drive's replies out of received text that arrives in chunks split
// anywhere. A line ends at LF (a CR before it belongs to the line end); a
// prompt ">" at the start of a line is not part of it. A line longer than
// any reply is dropped whole, up to its line end, so a drive that never ends
// its line cannot grow the buffer and no part of such a line counts as a line.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace halvesto {

struct ReceivedLine {
  std::string text;      // without prompt and line end
  std::string line_end;  // "\r\n" or "\n"
};

class LineSplitter {
 public:
  static constexpr std::size_t kLongestLine = 4096;
  // The lines the chunk completes.
  std::vector<ReceivedLine> Feed(std::string_view chunk);
  void Clear() {
    partial_.clear();
    overlong_ = false;
  }

 private:
  std::string partial_;
  bool overlong_ = false;  // inside a line that is being dropped
};

// The reply to "fa": the first line whose words are "fa" and one or more
// numbers. The saved line is that text with its own line end, so sending it
// back gives the drive its FA values again.
class FaLineCatcher {
 public:
  void Reset() { lines_.Clear(); }
  std::optional<std::string> Feed(std::string_view chunk);

 private:
  LineSplitter lines_;
};

bool IsFaLine(std::string_view text);

// The reply to "nnK": the first line whose first word is "nnK", split at every
// single blank (two blanks give an empty word); words 0, 1 and 2 are the query
// word, the offset and the amplitude, and missing words are empty.
class ChannelReplyCatcher {
 public:
  // Starts waiting for the reply of channel `channel`; earlier text is no part of it.
  void Begin(int channel);
  int Channel() const { return channel_; }
  std::optional<std::array<std::string, 3>> Feed(std::string_view chunk);

 private:
  LineSplitter lines_;
  int channel_ = 0;
};

std::array<std::string, 3> FirstThreeWords(std::string_view line);

// The drive's answer to a command it refused: a line ending in "?" (after
// the echoed command, if any), blanks after it aside.
bool IsRefusal(std::string_view text);

}  // namespace halvesto
