/*
 * Tells the kind of a chosen program file from its extension and stores it with the path in
 * CSysState, where it later decides which filter the file dialog lists first. It also keeps a list
 * of recent files, newest first, and turns the result of a file check into text for the user.
 */
#include "comtera/program_file.h"

#include <algorithm>
#include <cctype>

#include "platform/chosen_file.h"

namespace comtera {

// COD gives {1, 0} and PRG {0, 1} in any letter case. Every other extension, the empty one
// included, gives {1, 1}, for which SelectFileFilters puts all files first.
ProgramFileKind ProgramFileKindOf(std::string_view extension) {
  std::string upper(extension);
  // The cast is needed because toupper is undefined for negative values other than EOF, and a
  // plain char above 0x7F may be negative.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (upper == "COD") return {1, 0};
  if (upper == "PRG") return {0, 1};
  return {1, 1};
}

void SelectProgramFile(CSysState& state, const std::filesystem::path& file) {
  state.selected_path = file.string();
  state.selected_name = file.filename().string();
  std::string ext = file.extension().string();
  // extension() keeps its dot, which the comparison does not expect: ".cod" becomes "cod".
  if (!ext.empty() && ext.front() == '.') ext.erase(0, 1);
  const ProgramFileKind kind = ProgramFileKindOf(ext);
  state.dsp_program_flag = kind.dsp_program;
  state.user_program_flag = kind.user_program;
}

std::vector<platform::ui::FileFilter> SelectFileFilters(const CSysState& state) {
  const platform::ui::FileFilter dsp{"DSP program files (*.cod)", "*.cod"};
  const platform::ui::FileFilter user{"User program files (*.prg)", "*.prg"};
  const platform::ui::FileFilter all{"All files (*.*)", "*"};
  const bool d = state.dsp_program_flag != 0, u = state.user_program_flag != 0;
  if (d && !u) return {dsp, user, all};
  if (u && !d) return {user, dsp, all};
  return {all, user, dsp};
}

std::string FrameTitle(std::string_view file) { return "Drivara - < " + std::string(file) + " >"; }

RecentFileList::RecentFileList(std::vector<std::string> files) {
  // Goes from the back because Add inserts at the front: a, b, c is added as c, b, a and reads a,
  // b, c again. Of duplicates the one nearest the front keeps its place.
  for (auto it = files.rbegin(); it != files.rend(); ++it)
    if (!it->empty()) Add(*it);
}

void RecentFileList::Add(const std::string& file) {
  // Taken out first, so a file used again moves to the front and is not listed twice.
  Remove(file);
  files_.insert(files_.begin(), file);
  if (files_.size() > kMaxFiles) files_.resize(kMaxFiles);
}

void RecentFileList::Remove(const std::string& file) {
  files_.erase(std::remove(files_.begin(), files_.end(), file), files_.end());
}

std::string ProgramFileError(const std::filesystem::path& file) {
  // Opened without blocking and closed again: a FIFO without a writer does
  // not hold the program, a device or a /proc file is no program to send.
  const std::error_code error = platform::CheckChosenFile(file);
  // An empty text is the sign that the file can be used.
  if (!error) return {};
  if (error == std::errc::no_such_file_or_directory || error == std::errc::not_a_directory)
    return file.string() + "\nCannot find this file.\nPlease verify that the correct path and file name are given.";
  if (error == std::errc::permission_denied || error == std::errc::operation_not_permitted)
    return file.string() + "\nAccess to the file was denied.";
  if (error.category() == platform::ChosenFileCategory()) return file.string() + "\nThis file " + error.message() + ".";
  return file.string() + "\n" + error.message() + ".";
}

}  // namespace comtera
