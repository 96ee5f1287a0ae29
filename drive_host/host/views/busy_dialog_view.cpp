#include "busy_dialog_view.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWindow>

namespace drivara2 {

FrmBusyDialog::FrmBusyDialog(BusyDialog& model, QWidget* parent)
    : QDialog(parent), model_(model), message_(new QLabel(this)), cancel_(new QPushButton(this)) {
  // Modal to the whole program while it is up: the window that started the
  // procedure (the main window, or a modal page such as the axis
  // directions) is blocked by it, never the other way round.
  setWindowModality(Qt::ApplicationModal);
  setObjectName(QString::fromUtf8(BusyDialog::FormName(model.Kind()).data(),
                                  static_cast<int>(BusyDialog::FormName(model.Kind()).size())));
  auto* layout = new QVBoxLayout(this);
  message_->setMinimumWidth(320);
  QFont font = message_->font();
  font.setPointSize(font.pointSize() + 2);
  message_->setFont(font);
  layout->addWidget(message_);
  layout->addWidget(cancel_, 0, Qt::AlignHCenter);
  connect(cancel_, &QPushButton::clicked, this, [this] { model_.cmdCancel_Click(); });
  Sync();
}

void FrmBusyDialog::Sync() {
  FormState& form = model_.Form();
  setWindowTitle(QString::fromStdString(form.caption));
  message_->setText(QString::fromStdString(form["labMessage"].text));
  cancel_->setText(QString::fromStdString(form["cmdCancel"].text));
  cancel_->setEnabled(form.Enabled("cmdCancel"));
  if (form.visible && !isVisible()) ShowInFrontOfStarter();
  if (!form.visible && isVisible()) {
    hide();
    // The starting page may be gone by the next showing.
    if (windowHandle()) windowHandle()->setTransientParent(nullptr);
  }
}

void FrmBusyDialog::ShowInFrontOfStarter() {
  // The starter is the innermost modal window (a page that runs the
  // procedure), else the active one (the main window).
  QWidget* starter = QApplication::activeModalWidget();
  if (!starter || starter == this) starter = QApplication::activeWindow();
  if (starter == this) starter = nullptr;
  winId();  // the native window, to stack it over the starter's
  if (starter && starter->windowHandle()) {
    windowHandle()->setTransientParent(starter->windowHandle());
    adjustSize();  // its size before the first showing, to centre it
    move(starter->geometry().center() - rect().center());
  }
  show();
  raise();
  activateWindow();
}

}  // namespace drivara2
