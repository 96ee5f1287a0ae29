#pragma once
// A dock bar that keeps two sizes: the one it has docked and the one it has
// floating, both starting at its contents' size. Docked along a side it asks
// for the side's whole length by its docked thickness.
#include <QDockWidget>

namespace comtera_ui {

class ResizableDialogBar : public QDockWidget {
 public:
  ResizableDialogBar(const QString& title, QWidget* contents, QWidget* parent = nullptr);

  QSize DockedSize() const { return docked_; }
  QSize FloatingSize() const { return floating_; }
  QSize sizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QSize docked_;
  QSize floating_;
};

}  // namespace comtera_ui
