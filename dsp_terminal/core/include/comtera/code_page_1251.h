#pragma once
// The terminal speaks code page 1251 (Windows Cyrillic) on the line; the
// screen speaks Unicode. Conversions between the two.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace comtera {

// Bytes of code page 1251 as UTF-8 text (ASCII unchanged; 0x98, which the
// code page leaves unassigned, as U+FFFD).
std::string Cp1251ToUtf8(std::string_view bytes);

// The 1251 byte of one typed character, or nothing when the code page has
// none for it.
std::optional<std::uint8_t> Cp1251ByteOf(char32_t ch);

}  // namespace comtera
