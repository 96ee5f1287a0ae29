/*
 * Keeps the fixed names, drive keywords and colour of each compensation table, and finds an entry
 * by number or by letter.
 */
#include "drive_compensation/compensation_table.h"

namespace drivara2::compensation {
namespace {

constexpr TableNames kTables[kTableCount] = {
    {1, "X Axis forward", "X", "NKX", "TKX", "_TKX", "Display X Forward", 0x0000FF},
    {2, "Y Axis forward", "Y", "NKY", "TKY", "_TKY", "Display Y Forward", 0x00FF00},
    {3, "X Axis backward", "A", "NKA", "TKA", "_TKA", "Display X Backward", 0x00FFFF},
    {4, "Y Axis backward", "B", "NKB", "TKB", "_TKB", "Display Y Backward", 0xFFFF00},
};

}  // namespace

const TableNames* TableInfo(int table) {
  // Tables count from 1; any other number gives null, which callers must check.
  if (table < 1 || table > kTableCount) return nullptr;
  return &kTables[table - 1];
}

std::int16_t TableOfLetter(std::string_view letter) {
  for (const TableNames& t : kTables)
    if (letter == t.letter) return t.number;
  // No table has the number 0, so it serves as "not found".
  return 0;
}

}  // namespace drivara2::compensation
