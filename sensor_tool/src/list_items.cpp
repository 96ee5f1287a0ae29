#include "halvesto/list_items.h"

namespace halvesto {
namespace {

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::vector<std::string> ListInputItems(std::string_view text) {
  std::vector<std::string> items;
  std::size_t i = 0;
  bool after_comma = false;  // an item follows a comma even when it is empty
  while (i < text.size()) {
    while (i < text.size() && IsBlank(text[i])) ++i;
    if (i >= text.size()) break;
    if (IsLineEnd(text[i]) && !after_comma) {
      ++i;  // a blank line, or the line end after a quoted item
      continue;
    }
    std::string item;
    if (text[i] == '"') {
      const std::size_t close = text.find('"', i + 1);
      const std::size_t end = close == std::string_view::npos ? text.size() : close;
      item = std::string(text.substr(i + 1, end - i - 1));
      i = end == text.size() ? end : end + 1;
      while (i < text.size() && text[i] != ',' && !IsLineEnd(text[i])) ++i;  // rest of the field
    } else {
      const std::size_t start = i;
      while (i < text.size() && text[i] != ',' && !IsLineEnd(text[i])) ++i;
      item = std::string(text.substr(start, i - start));
      while (!item.empty() && IsBlank(item.back())) item.pop_back();
    }
    items.push_back(std::move(item));
    after_comma = i < text.size() && text[i] == ',';
    if (i < text.size()) ++i;
  }
  return items;
}

}  // namespace halvesto
