/*
 * Asks for a file to open or save, through Qt's dialog or from a script of prepared answers. Both
 * Qt entry points share Run, and both scripted ones share Answer, which logs the request before it
 * takes an answer. A cancelled dialog and a used-up script alike give no path. When saving, a name
 * typed without an extension gets the request's default one on either route.
 */
#include "platform/ui/file_dialog_service.h"

#include <QFileDialog>
#include <QStringList>

#include "name_only_icon_provider.h"

namespace platform::ui {
namespace {

// Builds Qt's filter string: "Text" with patterns "*.txt *.log" becomes "Text (*.txt *.log)", and
// filters are joined by ";;". An empty `rewrite` leaves the patterns as they are.
QString FilterText(const std::vector<FileFilter>& filters,
                   const std::function<std::string(const std::string&)>& rewrite) {
  QStringList parts;
  for (const auto& f : filters) {
    QStringList patterns;
    for (const QString& p : QString::fromStdString(f.patterns).split(' ', Qt::SkipEmptyParts))
      patterns << (rewrite ? QString::fromStdString(rewrite(p.toStdString())) : p);
    parts << QString::fromStdString(f.description) + " (" + patterns.join(' ') + ")";
  }
  return parts.join(QStringLiteral(";;"));
}

}  // namespace

std::filesystem::path WithDefaultExtension(const std::filesystem::path& name, const std::string& extension) {
  std::error_code ec;
  // Any dot in the last part counts as an extension, so "run.1" stays as it is while "report" with
  // "txt" becomes "report.txt". A folder also stays; the error_code overload makes a failed check
  // count as no folder instead of throwing.
  if (extension.empty() || name.filename().string().find('.') != std::string::npos ||
      name.filename().empty() || std::filesystem::is_directory(name, ec))
    return name;
  std::filesystem::path out = name;
  // += extends the last name itself, where /= would start a new path component.
  out += "." + extension;
  return out;
}

std::optional<std::filesystem::path> QtFileDialogService::Run(const FileRequest& request, bool save) {
  // Declared first: the dialog's lister may use it until the dialog has gone.
  NameOnlyIconProvider icons;
  QFileDialog dialog(parent_, QString::fromStdString(request.title), QString::fromStdString(request.initial.string()),
                     FilterText(request.filters, look_.pattern));
  // The icon provider below serves only Qt's own dialog; a native one would not consult it.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setOption(QFileDialog::HideNameFilterDetails, look_.hide_patterns);
  dialog.setIconProvider(&icons);
  if (save) {
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The dialog adds it to the typed name before it looks for a file to replace.
    dialog.setDefaultSuffix(QString::fromStdString(request.default_extension));
  } else {
    dialog.setFileMode(QFileDialog::ExistingFile);
  }
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  const QStringList chosen = dialog.selectedFiles();
  if (chosen.isEmpty() || chosen.front().isEmpty()) return std::nullopt;
  return std::filesystem::path(chosen.front().toStdString());
}

std::optional<std::filesystem::path> QtFileDialogService::OpenFile(const FileRequest& request) {
  return Run(request, false);
}

std::optional<std::filesystem::path> QtFileDialogService::SaveFile(const FileRequest& request) {
  return Run(request, true);
}

std::optional<std::filesystem::path> ScriptedFileDialogService::Answer(Kind kind, const FileRequest& request) {
  shown_.push_back({kind, request});
  if (script_.empty()) return std::nullopt;
  auto answer = std::move(script_.front());
  script_.pop_front();
  // Only a saved name is completed; an answer for opening comes back exactly as scripted, and a
  // scripted cancel stays one.
  if (answer && kind == Kind::Save) answer = WithDefaultExtension(*answer, request.default_extension);
  return answer;
}

std::optional<std::filesystem::path> ScriptedFileDialogService::OpenFile(const FileRequest& request) {
  return Answer(Kind::Open, request);
}

std::optional<std::filesystem::path> ScriptedFileDialogService::SaveFile(const FileRequest& request) {
  return Answer(Kind::Save, request);
}

}  // namespace platform::ui
