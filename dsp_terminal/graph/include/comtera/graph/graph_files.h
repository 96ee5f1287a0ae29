#pragma once
// The three graph files: the raw block, the block with every decoding and
// display setting, and the decoded curves as text. Files are written to a
// temporary file beside the target and renamed over it, so a failed write
// never leaves a half file under the chosen name.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "comtera/graph/curve_table.h"
#include "comtera/sys_state.h"

namespace comtera {

class GraphData;

// The error text of a failed write, with the system's reason.
using WriteError = std::optional<std::string>;

WriteError WriteFileReplacing(const std::filesystem::path& path, const std::string& bytes);

// --- The data-and-options file.

inline constexpr std::uint8_t kGraphOptionsSignature[13] = {0x0D, 0x0B, 0x09, 0x07, 0x05, 0x03, 0x01,
                                                            0x03, 0x05, 0x07, 0x09, 0x0B, 0x0D};
inline constexpr std::size_t kCurveRecordBytes = 72;

std::string EncodeCurveRecord(const CurveRecord& record);
CurveRecord DecodeCurveRecord(const std::uint8_t* bytes);

std::string EncodeGraphOptions(std::span<const std::uint8_t> raw, const CSysState& settings);

// What a data-and-options file holds, read whole before anything is applied.
struct GraphOptionsContent {
  std::vector<std::uint8_t> raw;
  ArrayParameters array;
  std::array<CurveRecord, kCurveCount> curves;
  LogFont legend_font;
  std::array<std::int32_t, 7> colours{};  // window bg, text bg, text, plot bg, plot text, grid, reserved
  LogFont plot_font;
  std::array<std::int32_t, 6> options{};  // page step, harmonics, periods, caption flag, font height, reserved
  std::array<std::string, kCurveCount> captions;
};

struct GraphOptionsParse {
  std::optional<GraphOptionsContent> content;
  std::string error;  // the message when there is no content
};
GraphOptionsParse ParseGraphOptions(const std::string& file);

// Puts the content into the program's state; values outside their dialogs'
// ranges get their defaults (the data type is kept as read).
void ApplyGraphOptions(GraphOptionsContent content, GraphData& data);

// Values outside the ranges their dialogs accept go back to their defaults.
void ResetGraphOutOfRange(ArrayParameters& array, std::array<CurveRecord, kCurveCount>& curves,
                          GraphSettings& graph);

// --- The export text.

struct ExportOptions {
  bool differences = true;
  bool normal_order = true;
  bool comma = false;
};
ExportOptions ExportOptionsOf(const CSysState& settings);
std::string FormatExport(const CurveTable& curves, const ArrayParameters& array, const ExportOptions& options);

}  // namespace comtera
