#pragma once
// What the host's file commands share: the "Text File" dialog request of the
// parameter and compensation files, their read, and a C file that closes itself.
#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

#include "platform/chosen_file.h"
#include "platform/replace_file.h"
#include "platform/ui/file_dialog_service.h"

namespace drivara2 {

inline platform::ui::FileRequest TextFileRequest(const char* title) {
  return {title, {{"Text File (*.txt)", "*.TXT"}}, {}};
}

// The whole of a chosen text file, read without ever blocking and up to
// `max_bytes`. A file that cannot be opened (missing, no permission) gives
// nothing without a word; one that is no regular file, cannot be read now,
// is larger or fails to read gives nothing after `say` got the reason.
inline std::optional<std::string> ReadChosenTextFile(const std::filesystem::path& file, std::size_t max_bytes,
                                                     const std::function<void(const std::string&)>& say) {
  std::error_code error;
  platform::ChosenFile opened = platform::ChosenFile::Open(file, error);
  if (error && error.category() != platform::ChosenFileCategory()) return std::nullopt;
  std::string bytes = error ? std::string() : platform::ReadChosenFile(std::move(opened), max_bytes, error);
  if (!error) return bytes;
  say(platform::DescribeChosenFileError(file, error));
  return std::nullopt;
}

// How the host's saves replace a chosen file: a link at the name is written
// through and kept (a FIFO, a device or a folder there is refused).
inline platform::ReplaceOptions ChosenFileReplacing() {
  platform::ReplaceOptions options;
  options.through_link = true;
  return options;
}

// A save whose chosen name holds no regular file, said with the reason;
// false for any other outcome, which the caller handles as before.
inline bool SaidNotRegular(const std::filesystem::path& file, const platform::ReplaceResult& result,
                           const std::function<void(const std::string&)>& say) {
  if (result.step != platform::ReplaceStep::kNotRegular) return false;
  say(platform::DescribeChosenFileError(file, result.reason()));
  return true;
}

struct FileCloser {
  void operator()(std::FILE* f) const {
    if (f) std::fclose(f);
  }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

}  // namespace drivara2
