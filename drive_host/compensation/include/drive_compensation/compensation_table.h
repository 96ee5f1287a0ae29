#pragma once
// The drive's four error-compensation tables as the tuning host keeps them:
// every point as the text it came as (point 0 the pitch in millimetres,
// points 1.. the values -127..127), a point count and a shown flag per table.
// The store outlives the editor window: a table read once stays until it is
// read again.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "drive_link/command_channel.h"

namespace drivara2::compensation {

inline constexpr int kTableCount = 4;
inline constexpr int kMaxPoints = 600;   // the pitch and 599 values
inline constexpr int kLastValuePoint = kMaxPoints - 1;

// What belongs to one table, by table number 1 to 4.
struct TableNames {
  std::int16_t number;
  const char* chooser_caption;  // "X Axis forward"
  const char* letter;           // "X", chooser and file name of the table
  const char* read_keyword;     // "NKX"
  const char* write_keyword;    // "TKX"
  const char* suffix;           // "_TKX", of the editor's controls
  const char* display_caption;  // "Display X Forward"
  std::uint32_t colour;         // 0x00BBGGRR of its curve and row title
};

// Table 1 to 4; null for any other number.
const TableNames* TableInfo(int table);
// The table of a chooser letter ("X", "Y", "A", "B"); 0 for any other text.
std::int16_t TableOfLetter(std::string_view letter);

struct CompensationTable {
  // Table 0 and point 600 exist and are never filled.
  std::array<std::array<std::string, kMaxPoints + 1>, kTableCount + 1> TableText{};
  std::array<std::int16_t, kTableCount + 1> TablePoints{};
  std::array<std::int16_t, kTableCount + 1> TableShown{};

  // Puts `points` into points 0.. of the table, "0" beyond, and shows it.
  template <class Points>
  void Commit(int table, const Points& points, std::size_t count) {
    auto& texts = TableText[table];
    for (int p = 0; p < kMaxPoints; ++p) texts[p] = "0";
    for (std::size_t p = 0; p < count; ++p) texts[p] = points[p];
    TablePoints[table] = static_cast<std::int16_t>(count);
    TableShown[table] = kTrue;
  }
};

// The chooser's shared texts.
struct ChooserState {
  std::string ChooserAction;
  std::string ChooserTable = "X";
  std::string ChooserResult = "CANCEL";
};

// Everything of the compensation editor that lives as long as the program.
struct CompensationState {
  CompensationTable store;
  ChooserState chooser;
  double PointNumberAtFocus = 0;
};

}  // namespace drivara2::compensation
