/*
 * Converts between a table in the store and its text form: a START line, the pitch, the values one
 * a line, and an END line. Reading checks each line as it is staged and commits to the store only
 * at the end, so a refused file leaves the table unchanged. Lines before START and after END are
 * ignored.
 */
#include "drive_compensation/compensation_file.h"

#include <cmath>
#include <vector>

#include "drive_compensation/number_forms.h"

namespace drivara2::compensation {
namespace {

constexpr std::string_view kStart = "START";
constexpr std::string_view kEnd = "END";

// Lines ended by CR, LF or CR LF; a last line needs no end.
std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t begin = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n') continue;
    lines.push_back(text.substr(begin, i - begin));
    // Steps over the LF of a CR LF pair, which would otherwise add an empty line; two CRs in a row
    // still give one.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    begin = i + 1;
  }
  if (begin < text.size()) lines.push_back(text.substr(begin));
  return lines;
}

// The first failing check of a data line, or empty.
std::string_view DataLineError(std::string_view line, bool pitch) {
  // Must come first, as the checks below rely on a number. For a value, 5.5 is then refused as not
  // an integer and -128 as out of range, while -127 passes.
  if (!IsNumeric(line)) return kNotNumerical;
  if (pitch) return IsWholeMicrons(line) ? std::string_view() : kPitchNotMicrons;
  const double v = ValueOf(line);
  if (v != std::floor(v)) return kNotInteger;
  if (v < -127 || v > 127) return kOutOfRange;
  return {};
}

}  // namespace

FileReadResult Read_Compensation_File(std::string_view contents, int table, CompensationTable& store,
                                      const std::function<void(std::string_view)>& data_error) {
  if (!TableInfo(table) || contents.empty()) return FileReadResult::kReadError;
  const std::vector<std::string_view> lines = Lines(contents);
  bool has_start = false;
  for (std::string_view line : lines) has_start = has_start || line == kStart;
  if (!has_start) {
    // Loaded as an empty table this would look like a success.
    data_error(kNoTableInFile);
    return FileReadResult::kDataError;
  }

  std::vector<std::string> staged;
  bool started = false;
  for (std::string_view line : lines) {
    if (line == kStart) {
      started = true;
      continue;
    }
    if (line == kEnd) break;
    if (!started || staged.size() >= static_cast<std::size_t>(kMaxPoints)) continue;
    staged.emplace_back(line);
    // The line is already staged, so size 1 marks the first line after START, the pitch.
    const std::string_view error = DataLineError(line, staged.size() == 1);
    if (!error.empty()) {
      data_error(error);
      return FileReadResult::kDataError;
    }
  }
  store.Commit(table, staged, staged.size());
  return FileReadResult::kLoaded;
}

std::string CompensationFileText(const CompensationTable& store, int table) {
  std::string text = "START\r\n";
  for (int p = 0; p < store.TablePoints[table] && p < kMaxPoints; ++p) text += store.TableText[table][p] + "\r\n";
  text += "END\r\n";
  return text;
}

}  // namespace drivara2::compensation
