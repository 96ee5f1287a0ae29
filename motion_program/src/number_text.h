#pragma once
// Numbers of the settings file as texts and back.
#include <cstddef>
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

// Whether a number box lets a typed key through: digits, '-' where the box
// takes it, and backspace; a character only while the text, less what is
// selected, is shorter than the box's length limit.
bool NumberKeyPasses(char key, bool minus, int max_length, std::size_t length, std::size_t selected);

}  // namespace movanta
