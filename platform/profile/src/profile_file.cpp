#include <string>

#include "platform/chosen_file.h"
#include "platform/private_profile.h"
#include "platform/replace_file.h"

namespace platform::profile {
namespace {

// Far more than any settings file holds; a longer one is not a settings file.
constexpr std::size_t kMaxProfileBytes = 4u << 20;

}  // namespace

std::optional<ProfileText> LoadProfile(const std::filesystem::path& file, std::error_code& error) {
  // A settings path can be made to name a FIFO, a device or a file of /proc:
  // those are refused without blocking, as any other unreadable file is.
  std::string text = platform::ReadChosenFile(file, kMaxProfileBytes, error);
  if (error == std::errc::no_such_file_or_directory) {
    error.clear();
    return ProfileText{};
  }
  if (error) return std::nullopt;
  return ProfileText(text);
}

std::error_code SaveProfile(const std::filesystem::path& file, const ProfileText& profile) {
  // Write through the link, not over it; a name that holds no regular file
  // (or a link to one) is refused as "is not a regular file" and left alone.
  platform::ReplaceOptions options;
  options.new_file_mode = 0644;
  options.through_link = true;
  const auto result = platform::ReplaceFile(file, profile.Text(), options);
  if (!result.ok()) return result.reason();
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
