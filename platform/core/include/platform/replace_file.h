#pragma once
// Files written whole: the bytes go to a new file beside the target, which is
// synced and then renamed over the target, so the name always holds either
// the old file or the whole new one. The temporary file has a name of its
// own and is made exclusively (two writers never share one, and nothing
// already at its name, a symbolic link included, is written through); any
// failure removes it and leaves the target as it was.
//
// Only a regular file is ever replaced: a target that is there as a folder,
// FIFO, device node or socket, or as a file of a kernel file system (/proc,
// /sys), or a link leading to one, is refused and left as it is. Its type is
// looked at by its name (stat, statfs), never by opening it, so a FIFO or a
// device never sees an open.
#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace platform {

struct ReplaceOptions {
  // The permission bits of a file made new; none: 0666 less the umask, as
  // any new file. A file that exists keeps its own bits either way.
  std::optional<mode_t> new_file_mode;
  // A target that is a symbolic link: replace the file it leads to and keep
  // the link. Otherwise the link itself is replaced by the file (a link
  // leading to anything but a regular file is refused either way).
  bool through_link = false;
};

// Where a replacement stopped.
enum class ReplaceStep {
  kDone,        // the target holds the new bytes
  kNotRegular,  // the target is there and is no regular file: left untouched
  kCreate,      // the temporary file could not be made (or given its permissions)
  kWrite,   // writing, syncing or closing it failed
  kRename,  // it could not be renamed over the target
};

struct ReplaceResult {
  // The errno of the failure; 0 when the target was replaced. A refused
  // target gives EISDIR for a folder, EINVAL for any other kind.
  int error = 0;
  ReplaceStep step = ReplaceStep::kDone;
  bool ok() const { return error == 0; }
  // Why, as words to put after the file's name: ChosenFileRefusal::kNotRegular
  // ("is not a regular file") for a refused target, else the errno.
  std::error_code reason() const;
};

// The two steps apart, for callers that act only once the file could be made:
// the constructor makes the temporary file, Commit fills it and puts it in
// place. Dropped without a Commit, it removes the temporary file.
class FileReplacement {
 public:
  explicit FileReplacement(const std::filesystem::path& target, const ReplaceOptions& options = {});
  ~FileReplacement();
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  // The errno of making the temporary file (or of the refused target, as
  // ReplaceResult::error); 0 when it is there.
  int CreateError() const { return create_.error; }
  // The whole outcome of that first step: its step and its reason.
  const ReplaceResult& Created() const { return create_; }

  // Writes `bytes`, syncs them and renames the file over the target. Once
  // only: a second call fails with EBADF and changes nothing.
  ReplaceResult Commit(std::string_view bytes);

 private:
  void Discard();

  std::filesystem::path target_;
  std::string temp_;
  int fd_ = -1;
  ReplaceResult create_;
};

// Both steps at once.
ReplaceResult ReplaceFile(const std::filesystem::path& target, std::string_view bytes,
                          const ReplaceOptions& options = {});

}  // namespace platform
