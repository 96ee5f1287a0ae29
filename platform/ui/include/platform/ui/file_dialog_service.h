#pragma once
// Open and save file dialogs. Windows ask through a FileDialogService, so
// that tests can see every dialog and answer it from a script.
#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace platform::ui {

struct FileFilter {
  std::string description;  // "Text Files"
  std::string patterns;     // "*.txt", several separated by blanks
  friend bool operator==(const FileFilter&, const FileFilter&) = default;
};

struct FileRequest {
  std::string title;
  std::vector<FileFilter> filters;  // the first is selected
  std::filesystem::path initial;    // folder or file the dialog starts at
  friend bool operator==(const FileRequest&, const FileRequest&) = default;
};

class FileDialogService {
 public:
  virtual ~FileDialogService() = default;
  // The chosen file, or nothing when the operator cancelled.
  virtual std::optional<std::filesystem::path> OpenFile(const FileRequest& request) = 0;
  // The chosen file (replacing an existing one confirmed), or nothing.
  virtual std::optional<std::filesystem::path> SaveFile(const FileRequest& request) = 0;
};

class QtFileDialogService final : public FileDialogService {
 public:
  explicit QtFileDialogService(QWidget* parent = nullptr) : parent_(parent) {}
  std::optional<std::filesystem::path> OpenFile(const FileRequest& request) override;
  std::optional<std::filesystem::path> SaveFile(const FileRequest& request) override;

 private:
  QWidget* parent_;
};

// Records every dialog and answers from a script; with the script used up
// every dialog is cancelled.
class ScriptedFileDialogService final : public FileDialogService {
 public:
  enum class Kind { Open, Save };
  struct Shown {
    Kind kind;
    FileRequest request;
  };

  void Script(std::optional<std::filesystem::path> answer) { script_.push_back(std::move(answer)); }
  std::optional<std::filesystem::path> OpenFile(const FileRequest& request) override;
  std::optional<std::filesystem::path> SaveFile(const FileRequest& request) override;

  const std::vector<Shown>& Dialogs() const { return shown_; }
  std::size_t Unanswered() const { return script_.size(); }

 private:
  std::optional<std::filesystem::path> Answer(Kind kind, const FileRequest& request);

  std::deque<std::optional<std::filesystem::path>> script_;
  std::vector<Shown> shown_;
};

}  // namespace platform::ui
