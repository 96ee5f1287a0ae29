#pragma once
// The drive's parameter groups: the 47 of the host's standard list, the four
// stand-alone groups (KV NPS PS FA), each a fixed number of numeric values.
// Element counts and defaults are the simulator's own choice where no page of
// the host fixes them (see parameter_defaults.cpp).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kerv_sim {

class ParameterStore {
 public:
  ParameterStore();  // built-in defaults

  bool Has(std::string_view keyword) const;  // upper-case keyword
  const std::vector<std::string>& Values(std::string_view keyword) const;
  std::vector<std::string>& Values(std::string_view keyword);

  // Sets the leading values; refused (false, nothing changed) when more values
  // are given than the group holds or one is not a number.
  bool Write(std::string_view keyword, const std::vector<std::string>& values);

  // The keywords in file order: the standard list, then the stand-alone groups.
  const std::vector<std::string>& Keywords() const { return order_; }

  // Host text format: "KERV START", a version line, one "KEYWORD v1 v2 ..."
  // line per group, "KERV END". A group line replaces the whole group (its
  // element count included, at most kMostValuesPerGroup); unknown lines are
  // skipped. Values are numbers only, as the command path takes them: a file
  // with any other word in a group line is refused whole, and the message
  // names the line.
  static constexpr std::size_t kMostValuesPerGroup = 127;  // a group fits one answer line
  bool LoadFile(const std::string& path, std::string* error);
  bool SaveFile(const std::string& path, const std::string& version_line, std::string* error) const;

 private:
  struct Group {
    std::string keyword;
    std::vector<std::string> values;
  };
  Group* Find(std::string_view keyword);
  const Group* Find(std::string_view keyword) const;

  std::vector<Group> groups_;
  std::vector<std::string> order_;
};

bool IsNumber(std::string_view text);
// The value of a number text, or nothing when the text is no number or its
// value lies beyond a double (a value too small for one reads as zero).
std::optional<double> NumberValue(std::string_view text);
// A value as the drive writes it: up to 15 significant digits ("64.1", "-3").
std::string NumberText(double value);
std::vector<std::string> SplitWords(std::string_view text);  // at runs of blanks
std::string UpperAscii(std::string_view text);

}  // namespace kerv_sim
