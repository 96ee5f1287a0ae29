#include "drivara2_host/parameter_file.h"

#include <vector>

#include "platform/number_text.h"

namespace drivara2 {
namespace {

// Lines of the text; a last line without its end counts, an empty tail not.
std::vector<std::string_view> Lines(std::string_view bytes) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] != '\r' && bytes[i] != '\n') continue;
    lines.push_back(bytes.substr(start, i - start));
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < bytes.size()) lines.push_back(bytes.substr(start));
  return lines;
}

bool HoldsControlCharacter(std::string_view line) {
  for (unsigned char c : line)
    if (c < 32 || c == 127) return true;
  return false;
}

// A group's line whose values are all numbers (an empty value, from two
// blanks in a row, ends what the save sends and is let through).
bool HoldsOnlyNumbers(const ParameterTable& table, std::string_view line) {
  const std::vector<std::string> words = SplitAtBlanks(line);
  if (words.empty()) return true;
  if (table.Find(ToUpperAscii(words[0])) == nullptr) return true;  // not a group: changes nothing
  for (std::size_t i = 1; i < words.size(); ++i)
    if (!words[i].empty() && !platform::IsNumberText(words[i])) return false;
  return true;
}

}  // namespace

std::string ParameterFileText(const ParameterTable& table, const std::string& version_line) {
  std::string body;
  for (const std::string& keyword : SplitAtBlanks(StandardGroupList))
    body += table.Combine_CommandString(keyword) + "\n";
  return "KERV START\r\n" + version_line + "\r\n" + body + "KERV END\r\n\r\n";
}

ParameterFileRead ReadParameterFile(std::string_view bytes, ParameterTable& table, std::string* refused) {
  const std::vector<std::string_view> lines = Lines(bytes);
  if (lines.empty() || lines[0] != "KERV START") return ParameterFileRead::kNotCorrect;
  std::size_t end = 1;
  while (end < lines.size() && lines[end] != "KERV END") ++end;
  for (std::size_t i = 1; i < end; ++i) {
    if (HoldsControlCharacter(lines[i]) || !HoldsOnlyNumbers(table, lines[i])) {
      if (refused) {
        std::string shown;  // control characters as ^X, so the box shows where
        for (unsigned char c : lines[i])
          shown += c < 32 || c == 127 ? std::string{'^', static_cast<char>(c ^ 0x40)} : std::string(1, static_cast<char>(c));
        *refused = "Line " + std::to_string(i + 1) + ": " + shown;
      }
      return ParameterFileRead::kNotCorrect;
    }
  }
  for (std::size_t i = 1; i < end; ++i) table.AllCommand_String_Analysis(std::string(lines[i]));
  return ParameterFileRead::kRead;
}

}  // namespace drivara2
