#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/private_profile.h"
#include "platform/replace_file.h"

namespace platform::profile {
namespace {

std::error_code LastError() { return {errno, std::generic_category()}; }

}  // namespace

std::optional<ProfileText> LoadProfile(const std::filesystem::path& file, std::error_code& error) {
  error.clear();
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return ProfileText{};
    error = LastError();
    return std::nullopt;
  }
  std::string text;
  char buffer[4096];
  for (;;) {
    const auto n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      error = LastError();
      ::close(fd);
      return std::nullopt;
    }
    text.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return ProfileText(text);
}

std::error_code SaveProfile(const std::filesystem::path& file, const ProfileText& profile) {
  // Write through the link, not over it.
  platform::ReplaceOptions options;
  options.new_file_mode = 0644;
  options.through_link = true;
  const auto result = platform::ReplaceFile(file, profile.Text(), options);
  if (!result.ok()) return {result.error, std::generic_category()};
  return {};
}

std::string ReadString(const std::filesystem::path& file, std::string_view section, std::string_view key,
                       std::string_view default_value) {
  std::error_code error;
  const auto profile = LoadProfile(file, error);
  if (!profile) return std::string(default_value);
  return profile->Get(section, key, default_value);
}

std::error_code WriteString(const std::filesystem::path& file, std::string_view section, std::string_view key,
                            std::string_view value) {
  std::error_code error;
  auto profile = LoadProfile(file, error);
  // A file that is there but unreadable is never replaced by a fresh one.
  if (!profile) return error;
  if (const auto refused = profile->Set(section, key, value)) return refused;
  return SaveProfile(file, *profile);
}

}  // namespace platform::profile
