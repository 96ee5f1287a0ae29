#pragma once
// The view of "Notice" (frmWait): the texts the model draws, painted in
// Arial 10 where it puts them, the time line centred, and its "OK" button.
// Shown application-modal while the model is open; the model's own wait
// keeps events flowing, so the view never runs a loop of its own.
#include <QDialog>

#include "drive_capture/wait_dialog.h"

class QPushButton;

namespace drivara2 {

class FrmWait final : public QDialog {
 public:
  FrmWait(WaitDialog& model, Drivara2Host& host, QWidget* parent);
  void Sync();
  QPushButton* Command1() const { return ok_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void reject() override {}  // Esc and the close box leave it to its timer or "OK"

 private:
  WaitDialog& model_;
  Drivara2Host& host_;
  QPushButton* ok_;
};

}  // namespace drivara2
