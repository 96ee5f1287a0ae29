#pragma once
// A text file read item by item as Load File sends it: items end at a comma
// or a line end (CR, LF or CR LF); blanks around an item are dropped; a
// quoted item loses its quotes and keeps its commas and blanks, and ends at
// its line's end when its closing quote is missing. Blank lines give no item.
// The reader takes the text from a stream as it goes.
#include <istream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace halvesto {

class ListItemReader {
 public:
  // No drive command is this long; a longer item ends the reading.
  static constexpr std::size_t kLongestItem = 4096;

  explicit ListItemReader(std::unique_ptr<std::istream> in) : in_(std::move(in)) {}

  // The next item; none at the end of the text or after a failure.
  std::optional<std::string> Next();
  // Why the reading ended early; empty when it reached the end.
  const std::string& Failure() const { return failure_; }

 private:
  int Peek() { return in_->peek(); }
  char Take() { return static_cast<char>(in_->get()); }
  std::optional<std::string> Fail(std::string why);

  std::unique_ptr<std::istream> in_;
  bool after_comma_ = false;  // an item follows a comma even when it is empty
  std::string failure_;
};

std::vector<std::string> ListInputItems(std::string_view text);

}  // namespace halvesto
