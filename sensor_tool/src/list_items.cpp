#include "halvesto/list_items.h"

#include <sstream>

namespace halvesto {
namespace {

constexpr int kEnd = std::char_traits<char>::eof();

bool IsLineEnd(int c) { return c == '\r' || c == '\n'; }
bool IsBlank(int c) { return c == ' ' || c == '\t'; }

}  // namespace

std::optional<std::string> ListItemReader::Fail(std::string why) {
  failure_ = std::move(why);
  return std::nullopt;
}

std::optional<std::string> ListItemReader::Next() {
  if (!failure_.empty()) return std::nullopt;
  while (true) {
    while (IsBlank(Peek())) Take();
    if (Peek() == kEnd) break;
    if (IsLineEnd(Peek()) && !after_comma_) {
      Take();  // a blank line, or the line end after a quoted item
      continue;
    }
    std::string item;
    const auto add = [&](char c) {
      item += c;
      return item.size() <= kLongestItem;
    };
    if (Peek() == '"') {
      Take();
      // A missing closing quote ends the item at its line's end, so a line
      // end never goes to the drive inside an item.
      while (Peek() != kEnd && Peek() != '"' && !IsLineEnd(Peek()))
        if (!add(Take())) return Fail("an item is longer than " + std::to_string(kLongestItem) + " characters");
      if (Peek() == '"') Take();
      while (Peek() != kEnd && Peek() != ',' && !IsLineEnd(Peek())) Take();  // rest of the field
    } else {
      while (Peek() != kEnd && Peek() != ',' && !IsLineEnd(Peek()))
        if (!add(Take())) return Fail("an item is longer than " + std::to_string(kLongestItem) + " characters");
      while (!item.empty() && IsBlank(item.back())) item.pop_back();
    }
    after_comma_ = Peek() == ',';
    if (Peek() != kEnd) Take();
    return item;
  }
  if (in_->bad()) return Fail("the file could not be read to its end");
  return std::nullopt;
}

std::vector<std::string> ListInputItems(std::string_view text) {
  ListItemReader reader(std::make_unique<std::istringstream>(std::string(text)));
  std::vector<std::string> items;
  while (std::optional<std::string> item = reader.Next()) items.push_back(std::move(*item));
  return items;
}

}  // namespace halvesto
