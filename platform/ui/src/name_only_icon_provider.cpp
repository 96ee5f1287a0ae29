#include "name_only_icon_provider.h"

#include <QFileInfo>
#include <QMimeType>

namespace platform::ui {

QIcon NameOnlyIconProvider::icon(const QFileInfo& info) const {
  if (info.isRoot()) return icon(Drive);
  if (info.isDir()) return icon(Folder);
  return icon(File);
}

QString NameOnlyIconProvider::type(const QFileInfo& info) const {
  // Folders, drives, links and devices are named from their kind already.
  if (!info.isFile()) return QFileIconProvider::type(info);
  const QMimeType mime = types_.mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);
  return mime.comment().isEmpty() ? mime.name() : mime.comment();
}

}  // namespace platform::ui
