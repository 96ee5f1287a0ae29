#pragma once
// Icons and type names for a file dialog's list from a file's name and kind
// alone. The toolkit's own provider guesses a type from a file's first bytes,
// and opening some files never returns (a pipe nobody writes to,
// /proc/kmsg, a file under another program's lease): the dialog's lister,
// and the dialog with it, would wait for good.
#include <QFileIconProvider>
#include <QMimeDatabase>

namespace platform::ui {

class NameOnlyIconProvider final : public QFileIconProvider {
 public:
  using QFileIconProvider::icon;
  QIcon icon(const QFileInfo& info) const override;
  QString type(const QFileInfo& info) const override;

 private:
  QMimeDatabase types_;
};

}  // namespace platform::ui
