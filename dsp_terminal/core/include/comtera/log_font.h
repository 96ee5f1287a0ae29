#pragma once
// A font as the program stores it: the fields of a Windows LOGFONT, kept so
// that "Sysstate.ini" holds them byte for byte (60 bytes on file).
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace comtera {

inline constexpr std::size_t kFaceNameBytes = 32;

struct LogFont {
  std::int32_t height = 0;
  std::int32_t width = 0;
  std::int32_t escapement = 0;
  std::int32_t orientation = 0;
  std::int32_t weight = 400;
  std::uint8_t italic = 0;
  std::uint8_t underline = 0;
  std::uint8_t strike_out = 0;
  std::uint8_t char_set = 0;
  std::uint8_t out_precision = 0;
  std::uint8_t clip_precision = 0;
  std::uint8_t quality = 0;
  std::uint8_t pitch_and_family = 0;
  std::array<char, kFaceNameBytes> face_name{};  // NUL-padded

  // The name up to its first NUL (all 32 bytes when there is none).
  std::string FaceName() const;
  // Keeps at most 31 characters, so that a NUL always follows.
  void SetFaceName(std::string_view name);

  friend bool operator==(const LogFont&, const LogFont&) = default;
};

// Character set 204: Cyrillic.
inline constexpr std::uint8_t kCyrillicCharSet = 204;

// The terminal font and the graph legend font by default: Courier, 16 pixels.
LogFont DefaultTerminalFont();

}  // namespace comtera
