#pragma once
// Files a user names (a file dialog, a recent-file entry, a settings path):
// opened and read without ever blocking the caller, and only when they hold
// ordinary data. A FIFO without a writer, a device such as /dev/zero, a file
// of /proc or /sys (which report themselves as regular files of size 0) and
// a file held under a lease are refused at once with a reason, and nothing is
// read past the caller's bound, so a file that never ends cannot fill memory.
// The type is looked at before the file is opened: a device or a kernel file
// is never opened at all (its open can act: a serial line's control lines
// toggle, a tape rewinds), and the file opened must be the one looked at.
#include <cstddef>
#include <filesystem>
#include <string>
#include <system_error>

namespace platform {

// Why a chosen file was not taken. The values name errors of
// ChosenFileCategory(); kNone is no error.
enum class ChosenFileRefusal {
  kNone = 0,
  kNotRegular,     // a folder, FIFO, device or socket
  kCannotReadNow,  // reading would wait (a lease, a file that has nothing yet)
  kTooLarge,       // more bytes than the caller takes
  kShorter,        // fewer bytes than the caller needed
  kKernelFile,     // a file of /proc, /sys and the like: made up as it is read
  kReplaced,       // another file stood at the name by the time it was opened
};

// The category of those refusals; its messages are the reasons as a user
// reads them after the file's name: "is not a regular file", "cannot be read
// now", "is larger than the program reads", "is shorter than expected", "is a
// kernel file", "was replaced while it was opened".
const std::error_category& ChosenFileCategory();
std::error_code make_error_code(ChosenFileRefusal refusal);

// An opened chosen file: a regular file on an ordinary file system, its
// descriptor non-blocking. Reads past the open go through Read.
class ChosenFile {
 public:
  ChosenFile() = default;
  ~ChosenFile();
  ChosenFile(ChosenFile&& other) noexcept;
  ChosenFile& operator=(ChosenFile&& other) noexcept;
  ChosenFile(const ChosenFile&) = delete;
  ChosenFile& operator=(const ChosenFile&) = delete;

  // Opens the file for reading, checked as above. On a refusal the object
  // stays closed and `error` says why: an errno of the open (ENOENT for a
  // missing file) or a ChosenFileRefusal.
  static ChosenFile Open(const std::filesystem::path& file, std::error_code& error);

  bool is_open() const { return fd_ >= 0; }
  // The size the file had when it was opened.
  std::size_t size() const { return size_; }

  // Up to `capacity` bytes into `buffer`; 0 at the end of the file. A read
  // that would wait gives kCannotReadNow, any other failure its errno; both
  // return 0 with `error` set.
  std::size_t Read(char* buffer, std::size_t capacity, std::error_code& error);

  void Close();

 private:
  int fd_ = -1;
  std::size_t size_ = 0;
};

// Checks a chosen file as Open does and closes it again without reading:
// for lists that show only files that can be opened.
std::error_code CheckChosenFile(const std::filesystem::path& file);

// The whole of a chosen file, at most `max_bytes` of it: a longer file gives
// kTooLarge and no bytes (the caller's format has no use for a part).
std::string ReadChosenFile(const std::filesystem::path& file, std::size_t max_bytes, std::error_code& error);
// The same for a file already opened, for callers that treat a refused open
// apart from a refused read.
std::string ReadChosenFile(ChosenFile opened, std::size_t max_bytes, std::error_code& error);

// "<file>: <reason>", the usual words for a refusal in a message box.
std::string DescribeChosenFileError(const std::filesystem::path& file, const std::error_code& error);

}  // namespace platform

template <>
struct std::is_error_code_enum<platform::ChosenFileRefusal> : std::true_type {};
