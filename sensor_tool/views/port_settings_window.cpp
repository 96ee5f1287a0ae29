/*
 * Shows the serial port's settings in five lists and passes the user's choices on. LoadSettings
 * has the form read the port, then copies its choices into the lists. OK goes the other way,
 * reading the lists into the form and letting it apply them. The owner learns the outcome through
 * the accepted or cancelled callback.
 */
#include "port_settings_window.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QVBoxLayout>

namespace halvesto::views {
namespace {

QComboBox* List(const std::vector<std::string>& entries, bool editable) {
  auto* box = new QComboBox;
  box->setEditable(editable);
  for (const std::string& e : entries) box->addItem(QString::fromStdString(e));
  return box;
}

void ShowText(QComboBox* box, const std::string& text) {
  const int index = box->findText(QString::fromStdString(text));
  if (box->isEditable()) {
    // The index is set first because changing it replaces the edit text. A value missing from the
    // list gives index -1, and the text set afterwards still shows it.
    box->setCurrentIndex(index);
    box->setEditText(QString::fromStdString(text));
  } else if (index >= 0) {
    box->setCurrentIndex(index);
  }
}

}  // namespace

PortSettingsWindow::PortSettingsWindow(platform::SerialPort& port, SettingsWriter& store,
                                       platform::ui::MessageService& messages)
    : port_ref_(port), store_(store), messages_(messages) {
  setWindowTitle("RS232 Settings");
  port_ = List(PortSettingsForm::PortEntries(), false);
  speed_ = List(PortSettingsForm::SpeedEntries(), true);
  data_bits_ = List(PortSettingsForm::DataBitsEntries(), true);
  parity_ = List(PortSettingsForm::ParityEntries(), false);
  stop_bits_ = List(PortSettingsForm::StopBitsEntries(), true);

  auto* frame = new QGroupBox;
  auto* fields = new QFormLayout(frame);
  fields->addRow("Port:", port_);
  fields->addRow("Baud rate:", speed_);
  fields->addRow("Data bits:", data_bits_);
  fields->addRow("Parity:", parity_);
  fields->addRow("Stop bits:", stop_bits_);
  auto* tabs = new QTabWidget;
  tabs->addTab(frame, "Properties");

  ok_ = new QPushButton("OK");
  cancel_ = new QPushButton("Cancel");
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok_);
  buttons->addWidget(cancel_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(tabs);
  layout->addLayout(buttons);
  resize(320, 260);

  connect(ok_, &QPushButton::clicked, this, [this] {
    form_.choices = Read();
    // When the form refuses the choices, the window stays open with the entries as typed and no
    // callback runs.
    if (!form_.Ok(port_ref_, store_, messages_)) return;
    hide();
    if (accepted_) accepted_();
  });
  connect(cancel_, &QPushButton::clicked, this, [this] {
    hide();
    if (cancelled_) cancelled_();
  });
}

void PortSettingsWindow::LoadSettings() {
  form_.LoadRS232Settings(port_ref_);
  Show(form_.choices);
  // Subtracts half the window from the middle of the usable screen: on a 1920 by 1040 area, a 320
  // by 260 window lands at 800, 390.
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
}

void PortSettingsWindow::Show(const PortChoices& c) {
  port_->setCurrentIndex(c.port);
  ShowText(speed_, c.speed);
  // A negative parity index leaves the list as it stands.
  if (c.parity >= 0) parity_->setCurrentIndex(c.parity);
  ShowText(data_bits_, c.data_bits);
  ShowText(stop_bits_, c.stop_bits);
}

PortChoices PortSettingsWindow::Read() const {
  // The values are matched by position, with parity ahead of the data bits, unlike the rows on
  // screen.
  return {port_->currentIndex(), speed_->currentText().toStdString(), parity_->currentIndex(),
          data_bits_->currentText().toStdString(), stop_bits_->currentText().toStdString()};
}

}  // namespace halvesto::views
