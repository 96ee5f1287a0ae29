#pragma once
// The parameter text file: "KERV START", the firmware version line, one line
// per group of the standard list (SD first, NS last) as the save would send
// it, "KERV END" and an empty line; every line ends with CR LF.
#include <string>
#include <string_view>

#include "drive_link/parameter_table.h"

namespace drivara2 {

std::string ParameterFileText(const ParameterTable& table, const std::string& version_line);

enum class ParameterFileRead {
  kRead,        // every line up to "KERV END" (or the end) went into the table
  kNotCorrect,  // not a parameter file: the table is unchanged
};

// Reads a whole file's bytes into `table`. Lines end at CR, LF or CR LF. The
// first line must be exactly "KERV START"; each further line up to "KERV END"
// replaces the group its first word names. A line before "KERV END" holding
// any other control character refuses the whole file (a backspace in a value
// would edit the drive's command line when the value is sent).
ParameterFileRead ReadParameterFile(std::string_view bytes, ParameterTable& table);

}  // namespace drivara2
