#pragma once
// Numbers of the settings file as texts and back.
#include <cstdint>
#include <optional>
#include <string_view>

namespace movanta {

// The whole text as a finite number (white space around it and a leading
// '+' allowed); nothing for any other text.
std::optional<double> ParseNumber(std::string_view text);

// The number taken to the nearest whole number (halves to even), when that
// fits T; nothing otherwise.
template <class T>
std::optional<T> ParseWhole(std::string_view text);

}  // namespace movanta
