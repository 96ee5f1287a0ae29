/*
 * Cuts text that arrives in arbitrary chunks into lines and picks out the replies that a caller
 * waits for. The splitter holds an unfinished line between calls, so a reply may be spread over
 * several chunks. The two catchers feed their own splitter and return the first line that matches;
 * later lines of that chunk are consumed as well. A channel catcher needs Begin before it is fed
 * for a new question.
 */
#include "halvesto/reply_lines.h"

namespace halvesto {
namespace {

// Takes an optional sign, digits and at most one point, with at least one digit: "-2.5", ".5" and
// "5." pass, while "-", "." and "1e3" do not.
bool IsNumberWord(std::string_view w) {
  std::size_t i = (!w.empty() && (w[0] == '-' || w[0] == '+')) ? 1 : 0;
  bool digit = false, point = false;
  for (; i < w.size(); ++i) {
    if (w[i] >= '0' && w[i] <= '9') {
      digit = true;
    } else if (w[i] == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  return digit;
}

// Runs of spaces count as one separator. The words are views into the text and must not outlive
// it.
std::vector<std::string_view> Words(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && text[i] == ' ') ++i;
    const std::size_t start = i;
    while (i < text.size() && text[i] != ' ') ++i;
    if (i > start) words.push_back(text.substr(start, i - start));
  }
  return words;
}

}  // namespace

std::vector<ReceivedLine> LineSplitter::Feed(std::string_view chunk) {
  std::vector<ReceivedLine> lines;
  for (char c : chunk) {
    if (c != '\n') {
      if (overlong_) continue;
      // A line of exactly kLongestLine characters still passes, with a CR before the LF counted
      // among them.
      if (partial_.size() >= kLongestLine) {
        // Too long for any reply: the whole line goes, up to its own end, so
        // its tail is never taken for a reply.
        partial_.clear();
        overlong_ = true;
        continue;
      }
      partial_ += c;
      continue;
    }
    if (overlong_) {
      overlong_ = false;
      continue;
    }
    ReceivedLine line;
    line.line_end = "\n";
    // The CR is looked for in the collected line, not in the chunk, so a CR LF split between two
    // chunks is still recognised.
    if (!partial_.empty() && partial_.back() == '\r') {
      partial_.pop_back();
      line.line_end = "\r\n";
    }
    // Leading prompt characters are dropped: ">>fa 1" becomes "fa 1". A line of nothing but
    // prompts is still reported, with empty text.
    const std::size_t start = partial_.find_first_not_of('>');
    line.text = start == std::string::npos ? std::string() : partial_.substr(start);
    partial_.clear();
    lines.push_back(std::move(line));
  }
  return lines;
}

// At least one number must follow, so a bare "fa" is not taken for the reply.
bool IsFaLine(std::string_view text) {
  const std::vector<std::string_view> words = Words(text);
  if (words.size() < 2 || words[0] != "fa") return false;
  for (std::size_t i = 1; i < words.size(); ++i)
    if (!IsNumberWord(words[i])) return false;
  return true;
}

std::optional<std::string> FaLineCatcher::Feed(std::string_view chunk) {
  for (const ReceivedLine& line : lines_.Feed(chunk))
    if (IsFaLine(line.text)) return line.text + line.line_end;
  return std::nullopt;
}

// Splits at single spaces, unlike Words: "nn0  37" with two spaces gives "nn0", "" and "37". Words
// that are not there stay empty.
std::array<std::string, 3> FirstThreeWords(std::string_view line) {
  std::array<std::string, 3> words;
  std::size_t start = 0;
  for (std::size_t k = 0; k < words.size() && start <= line.size(); ++k) {
    const std::size_t blank = line.find(' ', start);
    words[k] = std::string(line.substr(start, blank == std::string_view::npos ? std::string_view::npos : blank - start));
    if (blank == std::string_view::npos) break;
    start = blank + 1;
  }
  return words;
}

bool IsRefusal(std::string_view text) {
  const std::size_t last = text.find_last_not_of(' ');
  return last != std::string_view::npos && text[last] == '?';
}

// Clearing the splitter keeps the start of an earlier line from being joined to the new answer.
void ChannelReplyCatcher::Begin(int channel) {
  channel_ = channel;
  lines_.Clear();
}

std::optional<std::array<std::string, 3>> ChannelReplyCatcher::Feed(std::string_view chunk) {
  const std::string word = "nn" + std::to_string(channel_);
  for (const ReceivedLine& line : lines_.Feed(chunk)) {
    std::array<std::string, 3> words = FirstThreeWords(line.text);
    // The whole first word is compared, so channel 1 does not accept "nn10".
    if (words[0] == word) return words;
  }
  return std::nullopt;
}

}  // namespace halvesto
