#include "halvesto/table_records_check.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <vector>

#include "halvesto/list_items.h"

namespace halvesto {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// A line as Load File's items see it (CR and LF both end one), with the
// number of the LF-ended line it lies on.
struct Line {
  int number;
  std::string_view text;
};

std::vector<Line> Lines(std::string_view text) {
  std::vector<Line> lines;
  int number = 1;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i] != '\r' && text[i] != '\n') continue;
    lines.push_back({number, text.substr(start, i - start)});
    if (i + 1 < text.size() && text[i] == '\r' && text[i + 1] == '\n') ++i;  // CR LF: one end
    if (i < text.size() && text[i] == '\n') ++number;
    start = i + 1;
  }
  return lines;
}

// The record tags Save writes: "TO" or "TA" (offset, amplitude) and a table
// letter A to L, in either case as the drive takes them.
bool IsRecordTag(std::string_view word) {
  if (word.size() != 3) return false;
  const auto upper = [](char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); };
  return upper(word[0]) == 'T' && (upper(word[1]) == 'O' || upper(word[1]) == 'A') && upper(word[2]) >= 'A' &&
         upper(word[2]) <= 'L';
}

// The tag of a tag line and the text after it; none for any other line.
std::optional<std::pair<std::string_view, std::string_view>> TagLine(std::string_view line) {
  line = Trimmed(line);
  std::size_t end = 0;
  while (end < line.size() && !IsBlank(line[end])) ++end;
  if (!IsRecordTag(line.substr(0, end))) return std::nullopt;
  return std::pair{line.substr(0, end), Trimmed(line.substr(end))};
}

// A count of values as written after a tag: plain digits, 1..kMostRecordValues.
std::optional<int> CountOf(std::string_view text) {
  if (text.empty() || text.size() > 5) return std::nullopt;
  int value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value < 1 || value > kMostRecordValues) return std::nullopt;
  return value;
}

}  // namespace

std::string TableRecordFault(std::string_view text) {
  const std::vector<Line> lines = Lines(text);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const auto tag = TagLine(lines[i].text);
    if (!tag) continue;
    const std::string where = "line " + std::to_string(lines[i].number) + ": ";
    const std::string name(tag->first);
    const std::optional<int> declared = CountOf(tag->second);
    if (!declared)
      return where + name + " gives no count of values from 1 to " + std::to_string(kMostRecordValues) + " (\"" +
             std::string(tag->second.substr(0, 20)) + "\")";
    // The values follow up to the record's end: a blank line (the closing CR
    // line among them), the next tag line or the end of the text.
    int held = 0;
    std::size_t next = i + 1;
    for (; next < lines.size() && held < *declared; ++next) {
      if (Trimmed(lines[next].text).empty() || TagLine(lines[next].text)) break;
      // A line too long for an item still holds one: Load File stops there.
      held += std::max(1, static_cast<int>(ListInputItems(lines[next].text).size()));
    }
    if (held < *declared)
      return where + name + " declares " + std::to_string(*declared) + (*declared == 1 ? " value" : " values") +
             " but holds " + std::to_string(held);
    i = next - 1;
  }
  return {};
}

}  // namespace halvesto
