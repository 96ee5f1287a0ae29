/*
 * Keeps separate docked and floating sizes for a dock widget, both seeded from the contents' size
 * hint; each resize updates the current state's size, which sizeHint reports and the switch to
 * floating restores.
 */
#include "comtera_ui/resizable_dialog_bar.h"

#include <QResizeEvent>

namespace comtera_ui {

ResizableDialogBar::ResizableDialogBar(const QString& title, QWidget* contents, QWidget* parent)
    : QDockWidget(title, parent) {
  setWidget(contents);
  docked_ = floating_ = contents->sizeHint();
  connect(this, &QDockWidget::topLevelChanged, this, [this](bool floating) {
    if (floating) resize(floating_);
  });
}

QSize ResizableDialogBar::sizeHint() const { return isFloating() ? floating_ : docked_; }

void ResizableDialogBar::resizeEvent(QResizeEvent* event) {
  QDockWidget::resizeEvent(event);
  if (isFloating()) floating_ = event->size();
  else docked_ = event->size();
}

}  // namespace comtera_ui
