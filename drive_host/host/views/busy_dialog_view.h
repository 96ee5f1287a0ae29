#pragma once
// The view of a busy dialog (close loop, homing): its animated message and
// its Cancel button, shown while the model is loaded, modal and in front of
// the window that started the procedure. The view
// lives as long as the program; the model only hides it, so a dialog that
// unloads itself from its own timer is never destroyed under that handler.
#include <QDialog>

#include "drivara2_host/busy_dialog.h"

class QLabel;
class QPushButton;

namespace drivara2 {

class FrmBusyDialog final : public QDialog {
 public:
  FrmBusyDialog(BusyDialog& model, QWidget* parent);
  void Sync();
  QLabel* labMessage() const { return message_; }
  QPushButton* cmdCancel() const { return cancel_; }

 protected:
  void reject() override {}  // Esc and the close box do not end a procedure

 private:
  void ShowInFrontOfStarter();

  BusyDialog& model_;
  QLabel* message_;
  QPushButton* cancel_;
};

}  // namespace drivara2
