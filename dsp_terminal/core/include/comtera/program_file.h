#pragma once
// The selected program file: what kind it is (which download commands it
// enables), the filter order of the next "&Select File...", the frame's title
// and the list of recent files.
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "comtera/sys_state.h"
#include "platform/ui/file_dialog_service.h"

namespace comtera {

struct ProgramFileKind {
  int dsp_program = 1;
  int user_program = 1;
  friend bool operator==(const ProgramFileKind&, const ProgramFileKind&) = default;
};

// "COD": a DSP program; "PRG": a user program; anything else: both (case
// does not matter).
ProgramFileKind ProgramFileKindOf(std::string_view extension);

// Keeps the path and name of a chosen file and its kind.
void SelectProgramFile(CSysState& state, const std::filesystem::path& file);

// The open dialog's filters, in the order the selected file's kind asks for.
std::vector<platform::ui::FileFilter> SelectFileFilters(const CSysState& state);

// "Drivara - < file >".
std::string FrameTitle(std::string_view file);

// The File menu's recent files, newest first, at most ten.
class RecentFileList {
 public:
  static constexpr std::size_t kMaxFiles = 10;

  explicit RecentFileList(std::vector<std::string> files = {});
  // To the top (taken out of its old place first).
  void Add(const std::string& file);
  void Remove(const std::string& file);
  const std::vector<std::string>& Files() const { return files_; }

 private:
  std::vector<std::string> files_;
};

// A file chosen as the program file ("&Select File..." or a recent entry),
// checked for reading, not read: empty when it can be read, else the text of
// the file error to show, with the reason a file that is not a regular one is
// refused for.
std::string ProgramFileError(const std::filesystem::path& file);

}  // namespace comtera
