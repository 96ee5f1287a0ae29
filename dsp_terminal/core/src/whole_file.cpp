#include "comtera/whole_file.h"

#include <fstream>
#include <system_error>

namespace comtera {

bool IsPlainFile(const std::filesystem::path& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

std::optional<std::string> ReadWholeFile(const std::filesystem::path& path, std::uintmax_t limit, bool* too_long) {
  if (too_long) *too_long = false;
  if (!IsPlainFile(path)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes;
  char chunk[8192];
  while (in) {
    in.read(chunk, sizeof chunk);  // a failed read sets badbit; it does not throw
    bytes.append(chunk, static_cast<std::size_t>(in.gcount()));
    if (bytes.size() > limit) {
      if (too_long) *too_long = true;
      return std::nullopt;
    }
  }
  if (in.bad()) return std::nullopt;
  return bytes;
}

}  // namespace comtera
