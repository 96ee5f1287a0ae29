#include "case_blind_file_dialogs.h"

#include <QFileDialog>
#include <QStringList>
#include <cctype>

namespace drivara2 {
namespace {

// The filter's text as shown, with its patterns made case-blind; the
// patterns themselves are hidden from the operator.
QString FilterText(const std::vector<platform::ui::FileFilter>& filters) {
  QStringList parts;
  for (const auto& f : filters) {
    QStringList patterns;
    for (const QString& p : QString::fromStdString(f.patterns).split(' ', Qt::SkipEmptyParts))
      patterns << QString::fromStdString(CaseBlindPattern(p.toStdString()));
    parts << QString::fromStdString(f.description) + " (" + patterns.join(' ') + ")";
  }
  return parts.join(";;");
}

std::optional<std::filesystem::path> Chosen(const QString& file) {
  if (file.isEmpty()) return std::nullopt;
  return std::filesystem::path(file.toStdString());
}

}  // namespace

std::string CaseBlindPattern(const std::string& pattern) {
  std::string out;
  for (const char c : pattern) {
    const auto u = static_cast<unsigned char>(c);
    if (std::isalpha(u)) {
      out += '[';
      out += static_cast<char>(std::toupper(u));
      out += static_cast<char>(std::tolower(u));
      out += ']';
    } else {
      out += c;
    }
  }
  return out;
}

std::optional<std::filesystem::path> CaseBlindFileDialogService::OpenFile(const platform::ui::FileRequest& request) {
  return Chosen(QFileDialog::getOpenFileName(parent_, QString::fromStdString(request.title),
                                             QString::fromStdString(request.initial.string()),
                                             FilterText(request.filters), nullptr,
                                             QFileDialog::HideNameFilterDetails));
}

std::optional<std::filesystem::path> CaseBlindFileDialogService::SaveFile(const platform::ui::FileRequest& request) {
  return Chosen(QFileDialog::getSaveFileName(parent_, QString::fromStdString(request.title),
                                             QString::fromStdString(request.initial.string()),
                                             FilterText(request.filters), nullptr,
                                             QFileDialog::HideNameFilterDetails));
}

}  // namespace drivara2
