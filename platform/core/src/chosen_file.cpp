#include "platform/chosen_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "kernel_file_system.h"

namespace platform {
namespace {

class ChosenFileErrors final : public std::error_category {
 public:
  const char* name() const noexcept override { return "chosen file"; }
  std::string message(int value) const override {
    switch (static_cast<ChosenFileRefusal>(value)) {
      case ChosenFileRefusal::kNone: return "no error";
      case ChosenFileRefusal::kNotRegular: return "is not a regular file";
      case ChosenFileRefusal::kCannotReadNow: return "cannot be read now";
      case ChosenFileRefusal::kTooLarge: return "is larger than the program reads";
      case ChosenFileRefusal::kShorter: return "is shorter than expected";
      case ChosenFileRefusal::kKernelFile: return "is a kernel file";
      case ChosenFileRefusal::kReplaced: return "was replaced while it was opened";
    }
    return "cannot be read";
  }
};

std::error_code Errno(int value) { return {value, std::generic_category()}; }

bool WouldWait(int value) { return value == EAGAIN || value == EWOULDBLOCK; }

}  // namespace

const std::error_category& ChosenFileCategory() {
  static const ChosenFileErrors category;
  return category;
}

std::error_code make_error_code(ChosenFileRefusal refusal) {
  return {static_cast<int>(refusal), ChosenFileCategory()};
}

ChosenFile::~ChosenFile() { Close(); }

ChosenFile::ChosenFile(ChosenFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), size_(std::exchange(other.size_, 0)) {}

ChosenFile& ChosenFile::operator=(ChosenFile&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = std::exchange(other.fd_, -1);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

void ChosenFile::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  size_ = 0;
}

ChosenFile ChosenFile::Open(const std::filesystem::path& file, std::error_code& error) {
  error.clear();
  // Looked at by name first (through links, as the open goes): what is no
  // plain file on disk is refused without being opened.
  struct stat looked {};
  if (::stat(file.c_str(), &looked) != 0) {
    error = Errno(errno);
    return {};
  }
  if (!S_ISREG(looked.st_mode)) {
    error = make_error_code(ChosenFileRefusal::kNotRegular);
    return {};
  }
  struct statfs fs {};
  if (::statfs(file.c_str(), &fs) == 0 && detail::IsKernelFileSystem(fs)) {
    error = make_error_code(ChosenFileRefusal::kKernelFile);
    return {};
  }
  // Non-blocking, so that neither a FIFO put there meanwhile nor a leased
  // file holds the caller in open(); no controlling terminal from a tty.
  // Links are followed: a link to a program file is a usual choice.
  const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    error = WouldWait(errno) ? make_error_code(ChosenFileRefusal::kCannotReadNow) : Errno(errno);
    return {};
  }
  ChosenFile opened;
  opened.fd_ = fd;
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    error = Errno(errno);
    return {};
  }
  // The name may have been given to another file between the look and the open.
  if (st.st_dev != looked.st_dev || st.st_ino != looked.st_ino || !S_ISREG(st.st_mode)) {
    error = make_error_code(ChosenFileRefusal::kReplaced);
    return {};
  }
  if (::fstatfs(fd, &fs) == 0 && detail::IsKernelFileSystem(fs)) {
    error = make_error_code(ChosenFileRefusal::kKernelFile);
    return {};
  }
  opened.size_ = static_cast<std::size_t>(st.st_size);
  return opened;
}

std::size_t ChosenFile::Read(char* buffer, std::size_t capacity, std::error_code& error) {
  error.clear();
  if (fd_ < 0) {
    error = Errno(EBADF);
    return 0;
  }
  for (;;) {
    const auto n = ::read(fd_, buffer, capacity);
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno == EINTR) continue;
    error = WouldWait(errno) ? make_error_code(ChosenFileRefusal::kCannotReadNow) : Errno(errno);
    return 0;
  }
}

std::error_code CheckChosenFile(const std::filesystem::path& file) {
  std::error_code error;
  ChosenFile::Open(file, error);
  return error;
}

std::string ReadChosenFile(const std::filesystem::path& file, std::size_t max_bytes, std::error_code& error) {
  ChosenFile opened = ChosenFile::Open(file, error);
  if (!opened.is_open()) return {};
  return ReadChosenFile(std::move(opened), max_bytes, error);
}

std::string ReadChosenFile(ChosenFile opened, std::size_t max_bytes, std::error_code& error) {
  error.clear();
  if (!opened.is_open()) {
    error = Errno(EBADF);
    return {};
  }
  if (opened.size() > max_bytes) {
    error = make_error_code(ChosenFileRefusal::kTooLarge);
    return {};
  }
  // The size at the open is a hint only: the file may grow while it is read,
  // so the bound is checked on what arrives (one byte past it tells).
  std::string bytes;
  bytes.reserve(opened.size());
  char chunk[16384];
  for (;;) {
    const std::size_t room = max_bytes - bytes.size() + 1;
    const std::size_t n = opened.Read(chunk, room < sizeof chunk ? room : sizeof chunk, error);
    if (error) return {};
    if (n == 0) return bytes;
    bytes.append(chunk, n);
    if (bytes.size() > max_bytes) {
      error = make_error_code(ChosenFileRefusal::kTooLarge);
      return {};
    }
  }
}

std::string DescribeChosenFileError(const std::filesystem::path& file, const std::error_code& error) {
  return file.string() + ": " + error.message();
}

}  // namespace platform
