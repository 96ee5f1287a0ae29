#include "platform/ui/file_dialog_service.h"

#include <QFileDialog>
#include <QStringList>

namespace platform::ui {
namespace {

QString FilterText(const std::vector<FileFilter>& filters) {
  QStringList parts;
  for (const auto& f : filters) {
    parts << QString::fromStdString(f.description + " (" + f.patterns + ")");
  }
  return parts.join(QStringLiteral(";;"));
}

std::optional<std::filesystem::path> Chosen(const QString& file) {
  if (file.isEmpty()) return std::nullopt;
  return std::filesystem::path(file.toStdString());
}

}  // namespace

std::optional<std::filesystem::path> QtFileDialogService::OpenFile(const FileRequest& request) {
  return Chosen(QFileDialog::getOpenFileName(parent_, QString::fromStdString(request.title),
                                             QString::fromStdString(request.initial.string()),
                                             FilterText(request.filters)));
}

std::optional<std::filesystem::path> QtFileDialogService::SaveFile(const FileRequest& request) {
  return Chosen(QFileDialog::getSaveFileName(parent_, QString::fromStdString(request.title),
                                             QString::fromStdString(request.initial.string()),
                                             FilterText(request.filters)));
}

std::optional<std::filesystem::path> ScriptedFileDialogService::Answer(Kind kind, const FileRequest& request) {
  shown_.push_back({kind, request});
  if (script_.empty()) return std::nullopt;
  auto answer = std::move(script_.front());
  script_.pop_front();
  return answer;
}

std::optional<std::filesystem::path> ScriptedFileDialogService::OpenFile(const FileRequest& request) {
  return Answer(Kind::Open, request);
}

std::optional<std::filesystem::path> ScriptedFileDialogService::SaveFile(const FileRequest& request) {
  return Answer(Kind::Save, request);
}

}  // namespace platform::ui
