#pragma once
// What the host's file commands share: the "Text File" dialog request of the
// parameter and compensation files, and a C file that closes itself.
#include <cstdio>
#include <memory>

#include "platform/ui/file_dialog_service.h"

namespace drivara2 {

inline platform::ui::FileRequest TextFileRequest(const char* title) {
  return {title, {{"Text File (*.txt)", "*.TXT"}}, {}};
}

struct FileCloser {
  void operator()(std::FILE* f) const {
    if (f) std::fclose(f);
  }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

}  // namespace drivara2
