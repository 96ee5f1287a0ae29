#pragma once
// The selected file as a download reads it: opened through the chosen-file
// check (a FIFO, a device or a /proc file is refused at once), read in
// buffered pieces and never past the size it had when it was opened, which
// is the size the download announced. A file that ends before that size was
// cut while it was sent: that is a failure, not the end.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

#include "platform/chosen_file.h"

namespace platform::ui {
class MessageService;
}

namespace comtera {

class TransferFile {
 public:
  // Opens `file`; false with `error` set when it is refused or missing.
  bool Open(const std::filesystem::path& file, std::error_code& error);
  void Close();

  // The size at the open: what the download announces and counts down.
  std::size_t Size() const { return size_; }

  // Up to `size` bytes (fewer at the announced end, or before a failure);
  // 0 once the whole announced size has been read. A file that ends sooner
  // gives kShorter, a failed read its reason: 0 with `error` set.
  std::size_t Read(char* buffer, std::size_t size, std::error_code& error);

  // "Cannot read file <file>: <reason> (<n> of <size> bytes read)".
  std::string ReadFailureText(const std::error_code& error) const;

 private:
  platform::ChosenFile file_;
  std::filesystem::path path_;
  std::size_t size_ = 0;
  std::size_t delivered_ = 0;  // bytes handed out so far
  std::vector<char> buffer_;
  std::size_t begin_ = 0;  // the unread bytes of buffer_ are [begin_, end_)
  std::size_t end_ = 0;
};

// A selected file that could not be opened: the box ("Cannot open file",
// the reason on its next line) and the History line, as the program says it.
void ReportCannotOpen(platform::ui::MessageService& messages, const std::function<void(const std::string&)>& history,
                      const std::filesystem::path& file, const std::error_code& error);

}  // namespace comtera
