#pragma once
// Control of the drive's error-compensation tables for tests and drive_sim:
// preload a table, read it back, and faults of the table read ("NKx 0 n",
// n above 1): a reply short of its last values, or an element that is no
// number.
#include <optional>
#include <string>
#include <vector>

#include "kerv_sim/drive_engine.h"

namespace kerv_sim {

enum class TableReadFault { kNone, kShortReply, kNonNumberElement };

// Table by its letter, "X", "Y", "A" or "B"; false for another letter or
// more than 600 points. Points beyond the given ones read "0".
bool PreloadCompensationTable(DriveEngine& engine, const std::string& letter, const std::vector<std::string>& points);
// The table's 600 point texts; empty for another letter.
std::vector<std::string> CompensationTablePoints(const DriveEngine& engine, const std::string& letter);
void SetTableReadFault(DriveEngine& engine, TableReadFault fault);

// drive_sim's control lines for the tables.
std::optional<std::string> RunCompensationControl(DriveEngine& engine, const std::vector<std::string>& words);
std::string CompensationControlHelp();

}  // namespace kerv_sim
