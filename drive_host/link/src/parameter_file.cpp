/*
 * Turns a parameter table into text framed by a start and an end line, and reads such text back.
 * Reading checks the lines before it applies them, so refused text leaves the table unchanged.
 */
#include "drive_link/parameter_file.h"

#include <vector>

namespace drivara2 {
namespace {

// Lines of the text; a last line without its end counts, an empty tail not.
std::vector<std::string_view> Lines(std::string_view bytes) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] != '\r' && bytes[i] != '\n') continue;
    lines.push_back(bytes.substr(start, i - start));
    // CR LF counts as one line end, so "A\r\r\nB" gives "A", an empty line and "B".
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < bytes.size()) lines.push_back(bytes.substr(start));
  return lines;
}

bool HoldsControlCharacter(std::string_view line) {
  // Unsigned, so that bytes from 128 up are not negative and do not fall below 32.
  for (unsigned char c : line)
    if (c < 32 || c == 127) return true;
  return false;
}

}  // namespace

std::string ParameterFileText(const ParameterTable& table, const std::string& version_line) {
  std::string body;
  for (const std::string& keyword : SplitAtBlanks(StandardGroupList))
    body += table.Combine_CommandString(keyword) + "\n";
  return "KERV START\r\n" + version_line + "\r\n" + body + "KERV END\r\n\r\n";
}

ParameterFileRead ReadParameterFile(std::string_view bytes, ParameterTable& table) {
  const std::vector<std::string_view> lines = Lines(bytes);
  if (lines.empty() || lines[0] != "KERV START") return ParameterFileRead::kNotCorrect;
  // Without an end line the text is read to its last line.
  std::size_t end = 1;
  while (end < lines.size() && lines[end] != "KERV END") ++end;
  for (std::size_t i = 1; i < end; ++i)
    if (HoldsControlCharacter(lines[i])) return ParameterFileRead::kNotCorrect;
  // The version line passes through here too, and takes effect only if its first word is a
  // keyword.
  for (std::size_t i = 1; i < end; ++i) table.AllCommand_String_Analysis(std::string(lines[i]));
  return ParameterFileRead::kRead;
}

}  // namespace drivara2
