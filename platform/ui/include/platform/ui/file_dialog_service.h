#pragma once
// Open and save file dialogs. Windows ask through a FileDialogService, so
// that tests can see every dialog and answer it from a script.
#include <deque>
#include <filesystem>
#include <functional>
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
  // Save dialogs: added to a typed name that has no extension ("run1x" saves
  // as "run1x.txt") before the dialog asks about replacing a file, so the
  // question is about the file that will be written. Empty: names as typed.
  std::string default_extension = {};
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

// A name as a save dialog returns it: with the default extension when it
// has none (no dot in its file name) and is no folder.
std::filesystem::path WithDefaultExtension(const std::filesystem::path& name, const std::string& extension);

// The toolkit's own dialogs (never the desktop's), which list a folder from
// names and file kinds only: no file is opened to pick an icon or a type,
// since opening some files waits for good (a pipe nobody writes to,
// /proc/kmsg, a file under another program's lease, a stalled mount).
// How a dialog's filters show: `pattern` rewrites each pattern as the dialog
// matches it; with `hide_patterns` the operator sees only the descriptions.
struct FilterLook {
  std::function<std::string(const std::string&)> pattern = {};
  bool hide_patterns = false;
};

class QtFileDialogService final : public FileDialogService {
 public:
  explicit QtFileDialogService(QWidget* parent = nullptr, FilterLook look = {})
      : parent_(parent), look_(std::move(look)) {}
  std::optional<std::filesystem::path> OpenFile(const FileRequest& request) override;
  std::optional<std::filesystem::path> SaveFile(const FileRequest& request) override;

 private:
  std::optional<std::filesystem::path> Run(const FileRequest& request, bool save);

  QWidget* parent_;
  FilterLook look_;
};

// Records every dialog and answers from a script; with the script used up
// every dialog is cancelled. A save answer gets the request's default
// extension as the real dialog gives it.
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
