/*
 * Converts a fixed-size, NUL-padded face name to and from strings, and builds the default terminal
 * and plot fonts through one helper that holds the values they share.
 */
#include "comtera/log_font.h"

#include <algorithm>
#include <cstring>

#include "comtera/graph_records.h"

namespace comtera {

std::string LogFont::FaceName() const {
  const auto end = std::find(face_name.begin(), face_name.end(), '\0');
  return std::string(face_name.begin(), end);
}

void LogFont::SetFaceName(std::string_view name) {
  // Clearing first leaves no tail of a longer earlier name, and copying at most kFaceNameBytes - 1
  // bytes keeps a closing NUL; a longer name is cut.
  face_name.fill('\0');
  std::memcpy(face_name.data(), name.data(), std::min(name.size(), kFaceNameBytes - 1));
}

namespace {

LogFont Courier(std::int32_t height, std::uint8_t out_precision, std::uint8_t pitch_and_family,
                std::string_view face) {
  LogFont f;
  f.height = height;
  f.weight = 400;
  f.char_set = kCyrillicCharSet;
  f.out_precision = out_precision;
  f.clip_precision = 2;
  f.quality = 1;
  f.pitch_and_family = pitch_and_family;
  f.SetFaceName(face);
  return f;
}

}  // namespace

LogFont DefaultTerminalFont() { return Courier(-16, 1, 0x11, "Courier"); }

LogFont DefaultPlotFont() { return Courier(-13, 3, 0x31, "Courier New"); }

}  // namespace comtera
