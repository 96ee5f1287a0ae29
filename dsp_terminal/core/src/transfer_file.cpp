#include "comtera/transfer_file.h"

#include <algorithm>
#include <cstring>

#include "platform/ui/message_service.h"

namespace comtera {
namespace {

constexpr std::size_t kPiece = 16384;

std::string Reason(const std::filesystem::path& file, const std::error_code& error) {
  if (file.empty()) return "no file is selected";
  return platform::DescribeChosenFileError(file, error);
}

}  // namespace

bool TransferFile::Open(const std::filesystem::path& file, std::error_code& error) {
  Close();
  file_ = platform::ChosenFile::Open(file, error);
  if (!file_.is_open()) return false;
  path_ = file;
  size_ = file_.size();
  buffer_.resize(kPiece);
  return true;
}

void TransferFile::Close() {
  file_.Close();
  path_.clear();
  size_ = delivered_ = begin_ = end_ = 0;
}

std::size_t TransferFile::Read(char* buffer, std::size_t size, std::error_code& error) {
  error.clear();
  std::size_t got = 0;
  size = std::min(size, size_ - delivered_);
  while (got < size) {
    if (begin_ == end_) {
      const std::size_t n = file_.Read(buffer_.data(), std::min(buffer_.size(), size_ - delivered_ - got), error);
      if (!error && n == 0) error = platform::ChosenFileRefusal::kShorter;
      if (error) {
        if (got == 0) return 0;
        error.clear();  // what came goes first; the next read says it
        break;
      }
      begin_ = 0;
      end_ = n;
    }
    const std::size_t take = std::min(size - got, end_ - begin_);
    std::memcpy(buffer + got, buffer_.data() + begin_, take);
    begin_ += take;
    got += take;
  }
  delivered_ += got;
  return got;
}

std::string TransferFile::ReadFailureText(const std::error_code& error) const {
  return "Cannot read file " + Reason(path_, error) + " (" + std::to_string(delivered_) + " of " +
         std::to_string(size_) + " bytes read)";
}

void ReportCannotOpen(platform::ui::MessageService& messages, const std::function<void(const std::string&)>& history,
                      const std::filesystem::path& file, const std::error_code& error) {
  const std::string reason = Reason(file, error);
  messages.Show(platform::ui::Message{"Cannot open file\r\n" + reason, "Error", platform::ui::MessageIcon::Critical,
                                      platform::ui::MessageButtons::Ok});
  history("Cannot open file (" + reason + ")");
}

}  // namespace comtera
