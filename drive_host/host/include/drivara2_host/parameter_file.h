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
// replaces the group its first word names. The whole file is refused, the
// table unchanged, when a line before "KERV END" holds any other control
// character (a backspace in a value would edit the drive's command line when
// the value is sent), or when a group's line holds a value that is not a
// number, as the boxes take them; `refused`, when given, then names the line
// by its number (from 1) and text.
ParameterFileRead ReadParameterFile(std::string_view bytes, ParameterTable& table,
                                    std::string* refused = nullptr);

}  // namespace drivara2
