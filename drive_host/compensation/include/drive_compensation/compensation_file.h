#pragma once
// The compensation table's text file: free lines, "START", the pitch, one
// value per line, "END". Read with CR, LF or CR LF line ends, written with
// CR LF.
#include <functional>
#include <string>
#include <string_view>

#include "drive_compensation/compensation_table.h"

namespace drivara2::compensation {

inline constexpr std::string_view kNoTableInFile = "Data Error! The file holds no compensation table.";
inline constexpr std::string_view kNotNumerical = "Data Error! The data is not numerical type.";
inline constexpr std::string_view kPitchNotMicrons = "Data Error! The pitch data must be an integer with micron.";
inline constexpr std::string_view kNotInteger = "Data Error! The data must be an integer.";
inline constexpr std::string_view kOutOfRange = "Data Error! The data range is from -127 to 127.";

enum class FileReadResult {
  kLoaded,
  kDataError,  // its message was handed to the reporter; the store is unchanged
  kReadError,  // nothing to read (an empty file); no message
};

// Reads a file's bytes into table 1..4. A data error goes to `data_error`
// and leaves the store as it was.
FileReadResult Read_Compensation_File(std::string_view contents, int table, CompensationTable& store,
                                      const std::function<void(std::string_view)>& data_error);

// The file of table 1..4: "START", points 0 .. TablePoints - 1 as stored, "END".
std::string CompensationFileText(const CompensationTable& store, int table);

}  // namespace drivara2::compensation
