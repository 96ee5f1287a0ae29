#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/private_profile.h"

namespace platform::profile {
namespace {

std::error_code LastError() { return {errno, std::generic_category()}; }

bool WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const auto n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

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
  std::error_code ec;
  std::filesystem::path target = file;
  if (std::filesystem::is_symlink(file, ec)) {
    target = std::filesystem::weakly_canonical(file, ec);
    if (ec) return ec;
  }
  mode_t mode = 0644;
  struct stat old {};
  if (::stat(target.c_str(), &old) == 0) mode = old.st_mode & 07777;

  std::string temp = target.string() + ".XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return LastError();
  std::error_code failure;
  if (!WriteAll(fd, profile.Text()) || ::fchmod(fd, mode) != 0 || ::fsync(fd) != 0) failure = LastError();
  if (::close(fd) != 0 && !failure) failure = LastError();
  if (failure) {
    ::unlink(temp.c_str());
    return failure;
  }
  if (::rename(temp.c_str(), target.c_str()) != 0) {
    const auto result = LastError();
    ::unlink(temp.c_str());
    return result;
  }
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
