/*
 * Keeps one group of words per known keyword, filled from command lines and joined back into them.
 * A group holds the keyword itself as its first word, followed by its values. Lookup is by
 * position: a keyword's index in the keyword list is also its group's index.
 */
#include "drive_link/parameter_table.h"

#include <algorithm>

namespace drivara2 {

std::string ToUpperAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

namespace {

std::size_t IndexOf(std::string_view keyword) {
  // An unknown keyword gives the length of the list, which Find rejects as long as groups_ is no
  // longer than that list.
  const auto it = std::find(kParameterKeywords.begin(), kParameterKeywords.end(), keyword);
  return static_cast<std::size_t>(it - kParameterKeywords.begin());
}

}  // namespace

// Neighbouring blanks yield empty parts: "A  B" gives "A", "" and "B", and "A " gives "A" and "".
std::vector<std::string> SplitAtBlanks(std::string_view text) {
  std::vector<std::string> parts;
  if (text.empty()) return parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t blank = text.find(' ', start);
    if (blank == std::string_view::npos) {
      parts.emplace_back(text.substr(start));
      return parts;
    }
    parts.emplace_back(text.substr(start, blank - start));
    start = blank + 1;
  }
}

ParameterGroup* ParameterTable::Find(std::string_view keyword) {
  const std::size_t i = IndexOf(keyword);
  return i < groups_.size() ? &groups_[i] : nullptr;
}

const ParameterGroup* ParameterTable::Find(std::string_view keyword) const {
  const std::size_t i = IndexOf(keyword);
  return i < groups_.size() ? &groups_[i] : nullptr;
}

void ParameterTable::AllCommand_String_Analysis(std::string line) {
  if (line.empty()) return;
  ParameterGroup split = SplitAtBlanks(line);
  // The whole group is replaced, so a repeated keyword keeps its last line. Lines with an unknown
  // keyword are ignored.
  if (ParameterGroup* group = Find(ToUpperAscii(split[0]))) *group = std::move(split);
}

std::string ParameterTable::Combine_CommandString(std::string_view keyword) const {
  const ParameterGroup* group = Find(ToUpperAscii(keyword));
  return group ? Join_CommandTokens(*group) : std::string();
}

std::string ParameterTable::Join_CommandTokens(const ParameterGroup& group) {
  std::string text;
  for (const std::string& element : group) {
    // The first empty element ends the command: "A", "1", "", "2" becomes "A 1" and a carriage
    // return.
    if (element.empty()) break;
    text += element;
    text += ' ';
  }
  if (!text.empty()) {
    text.back() = '\r';
  }
  return text;
}

}  // namespace drivara2
