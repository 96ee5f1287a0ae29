#include "platform/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <system_error>

#include "kernel_file_system.h"
#include "platform/chosen_file.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

constexpr int kMostLinks = 40;      // as the kernel's own limit on a path
constexpr int kMostAttempts = 100;  // names already taken before giving up
// Room for the suffix within a file name's 255 bytes.
constexpr std::size_t kMostNameBytes = 200;

// Where a chain of symbolic links starting at `path` ends.
fs::path FollowLinks(fs::path path, int& error) {
  for (int depth = 0; depth < kMostLinks; ++depth) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    std::error_code ec;
    const fs::path next = fs::read_symlink(path, ec);
    if (ec) {
      error = ec.value();
      return path;
    }
    path = next.is_absolute() ? next : path.parent_path() / next;
  }
  error = ELOOP;
  return path;
}

// Writing to a kernel file system's file orders the kernel about.
bool OnKernelFileSystem(const fs::path& path) {
  struct statfs info {};
  return ::statfs(path.c_str(), &info) == 0 && detail::IsKernelFileSystem(info);
}

// What is at `target` now, by its name only (a FIFO or a device is never
// opened): 0 when nothing is there or a regular file, else the errno of its
// refusal. `found` gets its status when something is there.
int RefusalOf(const fs::path& target, struct stat* found, bool* exists) {
  struct stat st {};
  *exists = ::stat(target.c_str(), &st) == 0;
  if (!*exists) return 0;
  if (found != nullptr) *found = st;
  if (S_ISDIR(st.st_mode)) return EISDIR;
  if (!S_ISREG(st.st_mode) || OnKernelFileSystem(target)) return EINVAL;
  return 0;
}

// A hidden name in the target's folder, new for every call in this process;
// another process's file of the same name is stepped over.
std::string TemporaryName(const fs::path& target) {
  static std::atomic<unsigned long> serial{0};
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  std::string name = target.filename().string().substr(0, kMostNameBytes);
  name = "." + name + "." + std::to_string(::getpid()) + "-" + std::to_string(serial++) + ".tmp";
  return (folder / name).string();
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Makes the rename itself last through a crash. The target is already
// replaced here, so a folder that cannot be synced is no failure.
void SyncFolder(const fs::path& target) {
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

std::error_code ReplaceResult::reason() const {
  if (step == ReplaceStep::kNotRegular) return make_error_code(ChosenFileRefusal::kNotRegular);
  return {error, std::generic_category()};
}

FileReplacement::FileReplacement(const fs::path& target, const ReplaceOptions& options) : target_(target) {
  if (options.through_link) {
    int error = 0;
    target_ = FollowLinks(target, error);
    if (error != 0) {
      create_ = {error, ReplaceStep::kCreate};
      return;
    }
  }
  struct stat old {};
  bool replacing = false;
  // stat follows a link: without through_link a link that leads to a FIFO
  // is refused too, as the caller asked to replace a regular file.
  if (const int refused = RefusalOf(target_, &old, &replacing); refused != 0) {
    create_ = {refused, ReplaceStep::kNotRegular};
    return;
  }
  for (int attempt = 0; attempt < kMostAttempts; ++attempt) {
    temp_ = TemporaryName(target_);
    // O_EXCL: never an existing file, and never through a link at the name.
    fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd_ >= 0 || errno != EEXIST) break;
  }
  if (fd_ < 0) {
    create_ = {errno, ReplaceStep::kCreate};
    return;
  }
  std::optional<mode_t> mode = options.new_file_mode;
  if (replacing) mode = old.st_mode & 07777;
  if (mode && ::fchmod(fd_, *mode) != 0) {
    create_ = {errno, ReplaceStep::kCreate};
    Discard();
  }
}

FileReplacement::~FileReplacement() { Discard(); }

void FileReplacement::Discard() {
  if (fd_ < 0) return;
  const int saved = errno;
  ::close(fd_);
  ::unlink(temp_.c_str());
  fd_ = -1;
  errno = saved;
}

ReplaceResult FileReplacement::Commit(std::string_view bytes) {
  if (!create_.ok()) return create_;
  if (fd_ < 0) return {EBADF, ReplaceStep::kCreate};
  if (!WriteAll(fd_, bytes) || ::fsync(fd_) != 0) {
    const int error = errno;
    Discard();
    return {error, ReplaceStep::kWrite};
  }
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) {
    const int error = errno;
    ::unlink(temp_.c_str());
    return {error, ReplaceStep::kWrite};
  }
  // Looked at again just before: a FIFO or device put in the target's place
  // since the check is not replaced either.
  bool exists = false;
  if (const int refused = RefusalOf(target_, nullptr, &exists); refused != 0) {
    ::unlink(temp_.c_str());
    return {refused, ReplaceStep::kNotRegular};
  }
  if (::rename(temp_.c_str(), target_.c_str()) != 0) {
    const int error = errno;
    ::unlink(temp_.c_str());
    return {error, ReplaceStep::kRename};
  }
  SyncFolder(target_);
  return {};
}

ReplaceResult ReplaceFile(const fs::path& target, std::string_view bytes, const ReplaceOptions& options) {
  FileReplacement file(target, options);
  return file.Commit(bytes);
}

}  // namespace platform
