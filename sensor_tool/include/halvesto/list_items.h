#pragma once
// A text file read item by item as Load File sends it: items end at a comma
// or a line end (CR, LF or CR LF); blanks around an item are dropped; a
// quoted item loses its quotes and keeps its commas and blanks. Blank lines
// give no item.
#include <string>
#include <string_view>
#include <vector>

namespace halvesto {

std::vector<std::string> ListInputItems(std::string_view text);

}  // namespace halvesto
