#pragma once
// The two files Save writes from the readings: the sensor compensation file
// (tagged records of the selected axis) and the raw data table of all six
// channels. Lines end with CR LF; values are the drive's texts with the
// blanks around them removed.
#include <filesystem>
#include <string>

#include "halvesto/channel_table.h"
#include "halvesto/collection_inputs.h"

namespace halvesto {

// Records of the axis: per record a tag line ("TOA 11 " for N = 10: tag,
// blank, count, blank), N+1 value lines and the line of one CR (0D 0D 0A).
std::string CompensationFileText(const ChannelTables& tables, Axis axis);

// A header of the 24 column names, then rows 0..N, each holding the forward
// and the backward reading of one position, TAB-separated.
std::string RawDataFileText(const ChannelTables& tables);

// "Raw_Data_X.txt" or "Raw_Data_Y.txt".
std::string RawDataFileName(Axis axis);

std::string TrimBlanks(const std::string& text);

// Writes the file through a temporary file renamed into place, so a failure
// never leaves a half-written file under the name. Empty on success,
// otherwise what went wrong.
std::string WriteFileReplacing(const std::filesystem::path& path, const std::string& bytes);

}  // namespace halvesto
