/*
 * Makes file filters match either case by turning each letter into a two-letter bracket set; the
 * wrapped Qt service gets this rewrite once, at construction, and then receives open and save
 * requests unchanged.
 */
#include "case_blind_file_dialogs.h"

#include <cctype>

namespace drivara2 {

std::string CaseBlindPattern(const std::string& pattern) {
  std::string out;
  for (const char c : pattern) {
    // A plain char may be negative, which std::isalpha, toupper and tolower must not be given.
    const auto u = static_cast<unsigned char>(c);
    if (std::isalpha(u)) {
      out += '[';
      out += static_cast<char>(std::toupper(u));
      out += static_cast<char>(std::tolower(u));
      out += ']';
    } else {
      // Digits, dots and wildcards pass through, so "*.h5" becomes "*.[Hh]5".
      out += c;
    }
  }
  return out;
}

CaseBlindFileDialogService::CaseBlindFileDialogService(QWidget* parent)
    : dialogs_(parent, {.pattern = CaseBlindPattern, .hide_patterns = true}) {}

std::optional<std::filesystem::path> CaseBlindFileDialogService::OpenFile(const platform::ui::FileRequest& request) {
  return dialogs_.OpenFile(request);
}

std::optional<std::filesystem::path> CaseBlindFileDialogService::SaveFile(const platform::ui::FileRequest& request) {
  return dialogs_.SaveFile(request);
}

}  // namespace drivara2
