/*
 * Builds the host's small windows once, in their constructors; later calls only refresh what they
 * show. The splash and the progress window are driven one way: Sync copies a FormState into them,
 * visibility included, and nothing goes back to the host. The RS-232 dialog works both ways:
 * ShowChoices puts the model's list indexes into the boxes, and OK writes the boxes' indexes back
 * before it asks on_ok whether to close. The About box keeps no state and paints its own text.
 * Each window is given its fixed size before it is centred, because the centring reads that size.
 */
#include "small_windows.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/ui/twips.h"

namespace drivara2 {
namespace {

using platform::ui::TwipsToPixels;

// Uses the screen's free area, so panels are left out: with a free area starting at x = 60 and
// 1860 wide, a 420 wide window goes to 60 + (1860 - 420) / 2 = 780. Without a screen the window
// stays where it is.
void CentreOnScreen(QWidget& w) {
  if (const QScreen* screen = w.screen()) {
    const QRect area = screen->availableGeometry();
    w.move(area.x() + (area.width() - w.width()) / 2, area.y() + (area.height() - w.height()) / 2);
  }
}

QFont Arial(int points, bool bold = false) {
  QFont f("Arial", points);
  f.setBold(bold);
  return f;
}

}  // namespace

FrmSplash::FrmSplash() {
  setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint);
  setObjectName("frmSplash");
  setFixedSize(420, 200);
  // The selector matches the object name set above, so the border and background stay off the
  // labels; change both names together.
  setStyleSheet("QWidget#frmSplash { background: #203a5c; border: 2px solid #8fb3d9; }"
                "QLabel { color: white; }");
  auto* layout = new QVBoxLayout(this);
  auto* title = new QLabel("Drivara 2");
  title->setFont(Arial(24, true));
  title->setAlignment(Qt::AlignCenter);
  auto* subtitle = new QLabel("KERV servo drive tuning");
  subtitle->setFont(Arial(10));
  subtitle->setAlignment(Qt::AlignCenter);
  labDisplay_ = new QLabel;
  labDisplay_->setObjectName("labDisplay");
  labDisplay_->setFont(Arial(10));
  labDisplay_->setAlignment(Qt::AlignCenter);
  layout->addStretch();
  layout->addWidget(title);
  layout->addWidget(subtitle);
  layout->addSpacing(24);
  layout->addWidget(labDisplay_);
  layout->addStretch();
  CentreOnScreen(*this);
}

void FrmSplash::Sync(const FormState& form) {
  // A form without this control leaves the label's last text standing.
  if (const FormControl* label = form.Find("labDisplay")) labDisplay_->setText(QString::fromStdString(label->text));
  if (form.visible != isVisible()) setVisible(form.visible);
}

FrmStatusBar::FrmStatusBar() {
  // With CustomizeWindowHint only the hints named here apply, so the title bar gets no close
  // button from Qt.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setObjectName("frmStatusBar");
  setFixedSize(420, 90);
  auto* layout = new QVBoxLayout(this);
  // The caption again inside, where a frameless picture shows it too.
  caption_ = new QLabel;
  layout->addWidget(caption_);
  bar_ = new QProgressBar;
  bar_->setObjectName("ProgressBar1");
  bar_->setTextVisible(false);
  layout->addWidget(bar_);
  CentreOnScreen(*this);
}

void FrmStatusBar::Sync(const FormState& form) {
  setWindowTitle(QString::fromStdString(form.caption));
  caption_->setText(QString::fromStdString(form.caption));
  if (const FormControl* bar = form.Find("ProgressBar1")) {
    // The maximum goes in first, since QProgressBar ignores a value outside its range. Raising a
    // negative maximum to 0 also keeps the clamp's bounds in order: max = -1 and value = 5 give a
    // maximum of 0 and a value of 0. Qt draws a bar whose range is 0 to 0 as a busy indicator.
    bar_->setMaximum(std::max(bar->max, 0));
    bar_->setValue(std::clamp(bar->value, 0, std::max(bar->max, 0)));
  }
  setEnabled(form.enabled);
  if (form.visible != isVisible()) setVisible(form.visible);
}

FrmAbout::FrmAbout(QWidget* parent) : QDialog(parent) {
  setObjectName("frmAbout");
  setWindowTitle("About Drivara2");
  setFont(Arial(10));
  setFixedSize(TwipsToPixels(5400), TwipsToPixels(3000));
  auto* picture = new QLabel(this);  // Picture1: the program's mark
  picture->setObjectName("Picture1");
  picture->setGeometry(TwipsToPixels(240), TwipsToPixels(180), 40, 40);
  picture->setStyleSheet("background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 #2f6fb0, stop:1 #9cc7ef);"
                         "border: 1px solid #1d4570; border-radius: 6px;");
  auto* ok = new QPushButton("OK", this);
  ok->setObjectName("Command1");
  // Placed from the dialog's own width and height, so the fixed size must be set before this.
  ok->setGeometry((width() - 90) / 2, height() - 44, 90, 28);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  CentreOnScreen(*this);
}

void FrmAbout::paintEvent(QPaintEvent* event) {
  QDialog::paintEvent(event);
  QPainter p(this);
  p.setFont(font());
  // drawText takes the baseline, not the top, so the font's ascent is added to make twips_top the
  // upper edge of the line. The width is measured with the painter's font, which has to be set
  // first.
  const auto centred = [&](const QString& text, int twips_top) {
    const int w = p.fontMetrics().horizontalAdvance(text);
    p.drawText((width() - w) / 2, TwipsToPixels(twips_top) + p.fontMetrics().ascent(), text);
  };
  centred("Drivara 2.01", 800);
  centred("Motion Control Package, December 2026", 1100);
  centred("KERV servo drive tuning host for Linux", 1400);
}

FrmRS232Settings::FrmRS232Settings(Rs232SettingsDialog& model, QWidget* parent)
    : QDialog(parent), model_(model) {
  setObjectName("frmRS232_Settings");
  setWindowTitle("RS232 Settings");
  setFont(Arial(9));
  // Entries keep the model's order, because the index in the box is what the model's choices
  // store. The box gets its parent when a layout takes it.
  const auto list = [](const std::vector<std::string>& entries, const char* name) {
    auto* box = new QComboBox;
    box->setObjectName(name);
    for (const std::string& e : entries) box->addItem(QString::fromStdString(e));
    return box;
  };
  port_ = list(Rs232SettingsDialog::PortEntries(), "cboPort");
  speed_ = list(Rs232SettingsDialog::SpeedEntries(), "cboSpeed");
  data_bits_ = list(Rs232SettingsDialog::DataBitsEntries(), "cboDataBits");
  parity_ = list(Rs232SettingsDialog::ParityEntries(), "cboParity");
  stop_bits_ = list(Rs232SettingsDialog::StopBitsEntries(), "cboStopBits");

  auto* tabs = new QTabWidget;
  tabs->setObjectName("tabSettings");
  auto* fraSettings = new QWidget;
  fraSettings->setObjectName("fraSettings");
  auto* frame_layout = new QVBoxLayout(fraSettings);
  auto* port_row = new QFormLayout;
  port_row->addRow("Port:", port_);
  frame_layout->addLayout(port_row);
  auto* speed_frame = new QGroupBox("Maximum Speed");
  (new QVBoxLayout(speed_frame))->addWidget(speed_);
  frame_layout->addWidget(speed_frame);
  auto* prefs = new QGroupBox("Connection Preferences");
  auto* prefs_layout = new QFormLayout(prefs);
  prefs_layout->addRow("Data Bits:", data_bits_);
  prefs_layout->addRow("Parity:", parity_);
  prefs_layout->addRow("Stop Bits:", stop_bits_);
  frame_layout->addWidget(prefs);
  tabs->addTab(fraSettings, "Properties");

  auto* ok = new QPushButton("OK");
  ok->setObjectName("cmdOK");
  ok->setDefault(true);
  auto* cancel = new QPushButton("Cancel");
  cancel->setObjectName("cmdCancel");
  connect(ok, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
  // Cancel and Esc hide the dialog; it stays loaded with its lists as left.
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  // Connected to rejected rather than to the button, so that Esc, which presses no button, reaches
  // the model as well.
  connect(this, &QDialog::rejected, this, [this] { model_.cmdCancel_Click(); });
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(tabs);
  layout->addLayout(buttons);
  setFixedSize(300, 330);
  CentreOnScreen(*this);
}

// Overwrites whatever the lists show; an index of -1 leaves a list with nothing selected.
void FrmRS232Settings::ShowChoices() {
  port_->setCurrentIndex(model_.choices.port);
  speed_->setCurrentIndex(model_.choices.speed);
  data_bits_->setCurrentIndex(model_.choices.data_bits);
  parity_->setCurrentIndex(model_.choices.parity);
  stop_bits_->setCurrentIndex(model_.choices.stop_bits);
}

void FrmRS232Settings::cmdOK_Click() {
  // The values are assigned by position, so their order must follow the fields of choices.
  model_.choices = {port_->currentIndex(), speed_->currentIndex(), data_bits_->currentIndex(),
                    parity_->currentIndex(), stop_bits_->currentIndex()};
  // on_ok runs after the choices are stored, so it can already read the new ones. If it is unset
  // or returns false the dialog stays open and the model keeps those choices. accept() does not
  // emit rejected, so the model's cancel handler stays out of this path.
  if (on_ok && on_ok()) accept();
}

}  // namespace drivara2
