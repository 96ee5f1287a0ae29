/*
 * Builds the text of the two saved files from the channel tables and writes bytes to disk. The
 * compensation text goes through a list of records chosen by axis, while the raw text goes through
 * the same tables row by row. Both treat the points as two halves: 0 to steps forward, then steps
 * + 1 to 2 * steps + 1 backward, so a change to that numbering must reach both. The text builders
 * touch no file; the writer takes finished bytes and reports failure as text.
 */
#include "halvesto/output_files.h"

#include <unistd.h>

#include <array>

#include "platform/replace_file.h"

namespace halvesto {
namespace {

constexpr const char* kCrLf = "\r\n";

struct Record {
  const char* tag;
  int channel;
  Column column;
  // Selects the second half of the points, where the backward readings lie.
  bool backward;
};

constexpr std::array<Record, 16> kXRecords = {{
    {"TOA", 0, Column::kOffset, false}, {"TAA", 0, Column::kAmplitude, false},
    {"TOB", 1, Column::kOffset, false}, {"TAB", 1, Column::kAmplitude, false},
    {"TOC", 2, Column::kOffset, false}, {"TAC", 2, Column::kAmplitude, false},
    {"TOD", 3, Column::kOffset, false}, {"TAD", 3, Column::kAmplitude, false},
    {"TOG", 0, Column::kOffset, true},  {"TAG", 0, Column::kAmplitude, true},
    {"TOH", 1, Column::kOffset, true},  {"TAH", 1, Column::kAmplitude, true},
    {"TOI", 2, Column::kOffset, true},  {"TAI", 2, Column::kAmplitude, true},
    {"TOJ", 3, Column::kOffset, true},  {"TAJ", 3, Column::kAmplitude, true},
}};

constexpr std::array<Record, 8> kYRecords = {{
    {"TOE", 4, Column::kOffset, false}, {"TAE", 4, Column::kAmplitude, false},
    {"TOF", 5, Column::kOffset, false}, {"TAF", 5, Column::kAmplitude, false},
    {"TOK", 4, Column::kOffset, true},  {"TAK", 4, Column::kAmplitude, true},
    {"TOL", 5, Column::kOffset, true},  {"TAL", 5, Column::kAmplitude, true},
}};

// Indexed by channel number, so the order must match the channel loop that fills the data rows
// under these names.
constexpr std::array<const char*, 6> kChannelNames = {"X1A", "X1B", "X2A", "X2B", "YA", "YB"};

template <std::size_t n>
std::string Records(const ChannelTables& tables, const std::array<Record, n>& records) {
  const int steps = tables.Steps();
  std::string out;
  for (const Record& r : records) {
    // The count is one more than the steps because both ends of the travel are read: 2 steps give
    // "TOA 3 ".
    out += std::string(r.tag) + " " + std::to_string(steps + 1) + " " + kCrLf;
    // With 2 steps a forward record covers points 0, 1, 2 and a backward one points 3, 4, 5.
    const int first = r.backward ? steps + 1 : 0;
    for (int point = first; point <= first + steps; ++point)
      out += TrimBlanks(tables.At(r.channel, point, r.column)) + kCrLf;
    // Closes the record: the extra CR makes a blank line, which TableRecordFault also takes as a
    // record's end.
    out += "\r\r\n";
  }
  return out;
}

}  // namespace

// Strips spaces alone, so tabs stay. Text that is empty or all spaces gives an empty string; past
// that test a last non-space must exist, so the length cannot wrap. " 2.5 " starts at 1, ends at 3
// and keeps 3 characters.
std::string TrimBlanks(const std::string& text) {
  const std::size_t start = text.find_first_not_of(' ');
  if (start == std::string::npos) return {};
  return text.substr(start, text.find_last_not_of(' ') - start + 1);
}

std::string CompensationFileText(const ChannelTables& tables, Axis axis) {
  return axis == Axis::kX ? Records(tables, kXRecords) : Records(tables, kYRecords);
}

std::string RawDataFileText(const ChannelTables& tables) {
  std::string out;
  bool first = true;
  for (const char* part : {"OFF_F", "AMP_F", "OFF_B", "AMP_B"}) {
    for (const char* name : kChannelNames) {
      if (!first) out += '\t';
      first = false;
      out += std::string(name) + "_" + part;
    }
  }
  out += kCrLf;
  const int steps = tables.Steps();
  for (int i = 0; i <= steps; ++i) {
    bool first_value = true;
    // One row pairs the forward and backward readings of the same place: with 2 steps, row 0 holds
    // points 0 and 3. The nesting of half, column and channel must follow the header's order.
    for (const int point : {i, i + steps + 1}) {
      for (Column column : {Column::kOffset, Column::kAmplitude}) {
        for (int channel = 0; channel < kChannels; ++channel) {
          if (!first_value) out += '\t';
          first_value = false;
          out += TrimBlanks(tables.At(channel, point, column));
        }
      }
    }
    out += kCrLf;
  }
  return out;
}

std::string RawDataFileName(Axis axis) { return axis == Axis::kX ? "Raw_Data_X.txt" : "Raw_Data_Y.txt"; }

// Returns empty text on success and a message otherwise. A name that does not exist yet passes the
// permission test and is left to ReplaceFile.
std::string WriteFileReplacing(const std::filesystem::path& path, const std::string& bytes) {
  // A file its owner made read-only is left alone, although its folder
  // would let it be replaced.
  if (::access(path.c_str(), F_OK) == 0 && ::access(path.c_str(), W_OK) != 0)
    return "Existing file " + path.string() + " is not writable";
  // A link at the name is written through and kept; a FIFO, a device or a
  // folder there (or at the link's end) is refused and stays as it is.
  platform::ReplaceOptions options;
  options.through_link = true;
  const platform::ReplaceResult result = platform::ReplaceFile(path, bytes, options);
  if (!result.ok()) return result.reason().message();
  return {};
}

}  // namespace halvesto
