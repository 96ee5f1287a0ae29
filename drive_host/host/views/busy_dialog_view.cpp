#include "busy_dialog_view.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace drivara2 {

FrmBusyDialog::FrmBusyDialog(BusyDialog& model, QWidget* parent)
    : QDialog(parent), model_(model), message_(new QLabel(this)), cancel_(new QPushButton(this)) {
  setModal(false);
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
  if (form.visible && !isVisible()) show();
  if (!form.visible && isVisible()) hide();
}

}  // namespace drivara2
