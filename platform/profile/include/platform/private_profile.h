#pragma once
// Private-profile (INI) files: sections in square brackets holding
// "key=value" lines.
//
// Sections and keys are matched without regard to case and the first match
// wins (a later section or key of the same name is never seen). A missing
// file, section or key reads as the caller's default. A write replaces the
// value of an existing key line in place, appends a missing key after the
// last entry of its section, creates the file and the section when they are
// missing, and keeps every other line byte for byte. Carriage returns at the
// end of a line are part of its line end, however many there are.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace platform::profile {

// One profile held line by line, so that a change rewrites only its line.
class ProfileText {
 public:
  ProfileText() = default;
  explicit ProfileText(std::string_view text);

  // The value of the key (blanks around it and one pair of enclosing quotes
  // removed), or nothing when the section or the key is missing.
  std::optional<std::string> Get(std::string_view section, std::string_view key) const;

  // Value of the key, or the default when it is missing.
  std::string Get(std::string_view section, std::string_view key, std::string_view default_value) const;

  // Sets the key's value. Refuses (invalid_argument, nothing changed) names
  // and values that would not read back as written: empty names, line
  // breaks, '=' in a key, ']' in a section name, blanks around a name.
  std::error_code Set(std::string_view section, std::string_view key, std::string_view value);

  // The whole text: lines not changed exactly as they came, lines written
  // here with the text's line end (that of its first line).
  std::string Text() const;

 private:
  struct Line {
    std::string bytes;     // as read, without the LF that ends it
    bool ends_with_lf;     // false only for a last line without a line end
  };
  void Append(std::string content);
  void InsertAfter(std::size_t index, std::string content);

  std::vector<Line> lines_;
  bool crlf_ = false;
};

// Reads a profile file without blocking (platform/chosen_file.h). A missing
// file gives an empty profile; a file that exists but cannot be read, or is
// no regular file (a FIFO, a device, a folder), gives the error.
std::optional<ProfileText> LoadProfile(const std::filesystem::path& file, std::error_code& error);

// Replaces the file's contents with the profile through a temporary file in
// the same folder, so a failed write leaves the old file whole.
std::error_code SaveProfile(const std::filesystem::path& file, const ProfileText& profile);

// One key read from a file: the stored value, or the default when the file,
// the section or the key is missing or the file cannot be read.
std::string ReadString(const std::filesystem::path& file, std::string_view section, std::string_view key,
                       std::string_view default_value);

// One key written into a file (read, change one line, write back).
std::error_code WriteString(const std::filesystem::path& file, std::string_view section, std::string_view key,
                            std::string_view value);

}  // namespace platform::profile
