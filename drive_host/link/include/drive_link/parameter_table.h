#pragma once
// The drive's settings as the drive prints them: one group of texts per
// parameter-group keyword, and the conversions between a group and a line.
#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace drivara2 {

// Element 0 is the keyword as the line spelled it, elements 1..n the values,
// unconverted. Split at every single blank: two blanks give an empty element,
// and a line's trailing CR or LF stays in its last element.
using ParameterGroup = std::vector<std::string>;

// Order of the load, the save and the parameter file (47 keywords).
inline constexpr std::string_view StandardGroupList =
    "SD ST1 ST2 ST3 ER FR CLS NN0 NN1 NN2 NN3 NN4 NN5 LNP DM1 DM2 DM3 DM4 PX MX RF AS AM SF0 "
    "SF1 SF2 SF3 LT NB MM GSS GP CD1 CD2 CD3 TI DS KX KY KF RP IO SP INP FX LMT NS";
// Appended for a load while the drive runs in stand-alone mode.
inline constexpr std::string_view StandAloneGroupList = "KV NPS PS FA";

// The 51 keywords in the order both conversions test them.
inline constexpr std::array<std::string_view, 51> kParameterKeywords = {
    "ST1", "ST2", "ST3", "KV",  "ER",  "FR",  "CLS", "NN0", "NN1", "NN2", "NN3",
    "NN4", "NN5", "NPS", "LNP", "DM1", "DM2", "DM3", "DM4", "PX",  "MX",  "RF",
    "AS",  "AM",  "SF0", "SF1", "SF2", "SF3", "LT",  "NB",  "MM",  "GSS", "GP",
    "CD1", "CD2", "CD3", "TI",  "DS",  "SD",  "KX",  "KY",  "KF",  "RP",  "IO",
    "SP",  "INP", "FX",  "PS",  "LMT", "NS",  "FA"};

// Splits at every single blank (two blanks in a row give an empty element);
// the empty text gives no elements.
std::vector<std::string> SplitAtBlanks(std::string_view text);

// A line's first word as keywords are compared: ASCII letters in upper case.
std::string ToUpperAscii(std::string_view text);

class ParameterTable {
 public:
  // The group of a keyword (upper case, one of kParameterKeywords), or null.
  ParameterGroup* Find(std::string_view keyword);
  const ParameterGroup* Find(std::string_view keyword) const;

  // Stores one answer line or file line in the group its first word names
  // (compared in upper case). Empty lines and unknown keywords change nothing.
  void AllCommand_String_Analysis(std::string line);

  // The line that writes the whole group: elements up to the first empty one,
  // single blanks, CR at the end; empty for an unknown or never-filled group.
  std::string Combine_CommandString(std::string_view keyword) const;

  // Answer holders that are not parameter groups.
  ParameterGroup DR;  // split answer of "DR"
  ParameterGroup FF;  // split answer of "FF"

 private:
  static std::string Join_CommandTokens(const ParameterGroup& group);
  std::array<ParameterGroup, kParameterKeywords.size()> groups_;
};

}  // namespace drivara2
