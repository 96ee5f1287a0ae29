/*
 * Two modal-style dialogs edit serial port settings and wider transfer options, each working on a
 * form struct whose numeric fields stay as text until the form's own Check judges them. The first
 * dialog builds a fresh form from its widgets whenever one is asked for. The second holds a copy
 * of the form, registers its widgets by page and id while building the tabs, and later reads them
 * back through the same keys; its radio buttons write to the copy as they are clicked. In both, OK
 * runs an accept override that closes the dialog if Check reports nothing, and otherwise shows the
 * message and puts the cursor in the offending field.
 */
#include "comtera_ui/settings_dialogs.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/ui/message_service.h"

namespace comtera_ui {
namespace {

using comtera::FieldError;
namespace control = comtera::control;

std::string Std(const QString& s) { return s.toStdString(); }
QString Q(const std::string& s) { return QString::fromStdString(s); }

// The edit may be null, in which case the message is shown and focus stays where it is. Selecting
// the whole text lets the user type a replacement straight over the rejected value.
void ShowFieldError(platform::ui::MessageService& messages, const FieldError& e, QLineEdit* edit) {
  messages.Show({e.message, "", platform::ui::MessageIcon::Exclamation, platform::ui::MessageButtons::Ok});
  if (edit) {
    edit->setFocus();
    edit->selectAll();
  }
}

// The box is created without a parent; the caller's layout adopts it when it is added.
QDialogButtonBox* OkCancel(QDialog* d) {
  auto* b = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  // QDialog::accept is virtual, so this connection reaches the overrides below, which can keep the
  // dialog open by returning without calling the base version.
  QObject::connect(b, &QDialogButtonBox::accepted, d, &QDialog::accept);
  QObject::connect(b, &QDialogButtonBox::rejected, d, &QDialog::reject);
  return b;
}

}  // namespace

// --- "Communication Settings."

ComSettingsDialog::ComSettingsDialog(const comtera::ComSettingsForm& form, platform::ui::MessageService& messages,
                                     QWidget* parent)
    : QDialog(parent), messages_(messages) {
  setObjectName("ComSettingsDialog");
  setWindowTitle("Communication Settings.");
  auto* grid = new QGridLayout;

  auto* port_box = new QGroupBox("Potr:");
  port_ = new QComboBox;
  // List positions are zero-based while port names start at 1, so index 0 is COM1 and index 7 is
  // COM8. A stored index outside that range is pulled to the nearest end; 12 would select COM8.
  for (int i = 1; i <= 8; ++i) port_->addItem(QString("   COM%1").arg(i));
  port_->setCurrentIndex(std::clamp(form.port_index, 0, 7));
  (new QVBoxLayout(port_box))->addWidget(port_);
  grid->addWidget(port_box, 0, 0);

  auto* baud_box = new QGroupBox("Baud:");
  baud_ = new QComboBox;
  for (const char* b : {"   110", "   300", "   600", "   1200", "   2400", "   4800", "   9600", "   19200",
                        "   38400", "   57600", "   115200  "})
    baud_->addItem(b);
  // The upper bound is the last position of the eleven rates above and has to move with the list.
  // Index 6, for example, selects 9600.
  baud_->setCurrentIndex(std::clamp(form.baud_index, 0, 10));
  (new QVBoxLayout(baud_box))->addWidget(baud_);
  grid->addWidget(baud_box, 0, 1);

  auto* parity_box = new QGroupBox(" Parity:");
  auto* parity = new QHBoxLayout(parity_box);
  parity_on_ = new QCheckBox;
  even_ = new QRadioButton(" Even");
  odd_ = new QRadioButton(" Odd");
  // This group makes Even and Odd exclusive, and ShowParity reaches it through even_->group(), so
  // both buttons must be added before ShowParity is first called.
  auto* kinds = new QButtonGroup(this);
  kinds->addButton(even_, 0);
  kinds->addButton(odd_, 1);
  parity->addWidget(parity_on_);
  parity->addWidget(even_);
  parity->addWidget(odd_);
  grid->addWidget(parity_box, 1, 0);
  ShowParity(form.parity_on, form.parity_kind);
  // The clicked signal comes from user action and not from setChecked, so ShowParity can set the
  // box without triggering itself. Switching parity on starts with Even (kind 0); switching it off
  // passes -1, which clears both buttons.
  connect(parity_on_, &QCheckBox::clicked, this, [this](bool on) { ShowParity(on, on ? 0 : -1); });

  auto* stop_box = new QGroupBox("Stop Bits:");
  stop_bits_ = new QListWidget;
  stop_bits_->addItems({"    1", "    2"});
  stop_bits_->setCurrentRow(std::clamp(form.stop_bits_index, 0, 1));
  stop_bits_->setFixedHeight(46);
  (new QVBoxLayout(stop_box))->addWidget(stop_bits_);
  grid->addWidget(stop_box, 1, 1);

  auto* data_box = new QGroupBox("Data Bits");
  auto* data = new QHBoxLayout(data_box);
  data_bits_ = new QLineEdit(Q(form.data_bits));
  data_bits_->setMaximumWidth(60);
  auto* up = new QToolButton;
  up->setArrowType(Qt::UpArrow);
  auto* down = new QToolButton;
  down->setArrowType(Qt::DownArrow);
  // The spin keeps to 5-8.
  const auto spin = [this](int by) {
    // toInt gives 0 for blank or non-numeric text, so either arrow then yields 5. A typed 12
    // becomes 8 with either arrow, and 6 steps to 7 or 5. Text that is typed and left alone does
    // not pass through this clamp; it reaches Check as entered.
    const int v = std::clamp(data_bits_->text().toInt() + by, 5, 8);
    data_bits_->setText(QString::number(v));
  };
  connect(up, &QToolButton::clicked, this, [spin] { spin(1); });
  connect(down, &QToolButton::clicked, this, [spin] { spin(-1); });
  data->addWidget(data_bits_);
  data->addWidget(up);
  data->addWidget(down);
  data->addStretch();
  grid->addWidget(data_box, 2, 0);

  auto* sizes = new QGroupBox("Sizes for the internal buffers");
  auto* sg = new QGridLayout(sizes);
  input_queue_ = new QLineEdit(Q(form.input_queue));
  output_queue_ = new QLineEdit(Q(form.output_queue));
  sg->addWidget(new QLabel("Input buffer"), 0, 0);
  sg->addWidget(input_queue_, 0, 1);
  sg->addWidget(new QLabel("Output buffer"), 1, 0);
  sg->addWidget(output_queue_, 1, 1);
  grid->addWidget(sizes, 2, 1);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addWidget(OkCancel(this));
}

// Puts the checkbox and both radio buttons into one consistent state: they are enabled and
// selectable while parity is on, and disabled and cleared while it is off.
void ComSettingsDialog::ShowParity(bool on, int kind) {
  parity_on_->setChecked(on);
  even_->setEnabled(on);
  odd_->setEnabled(on);
  // Neither selected: the group's exclusivity is lifted for a moment.
  even_->group()->setExclusive(false);
  // An exclusive group refuses to uncheck its selected button, so these two calls could not clear
  // the pair without the lift above. Kind 0 means Even, -1 means neither, and any other value
  // shows as Odd; a stored 2 therefore comes back from Form as 1.
  even_->setChecked(on && kind == 0);
  odd_->setChecked(on && kind != 0 && kind != -1);
  even_->group()->setExclusive(true);
}

// Builds a new form from the current widget state on each call, without validating it. Text fields
// are passed on unparsed.
comtera::ComSettingsForm ComSettingsDialog::Form() const {
  comtera::ComSettingsForm f;
  f.port_index = port_->currentIndex();
  f.baud_index = baud_->currentIndex();
  // currentRow is -1 when no row is current, which is reported here as the first entry.
  f.stop_bits_index = std::max(0, stop_bits_->currentRow());
  f.parity_on = parity_on_->isChecked();
  // With parity off both buttons are clear, so the kind comes out as -1, the same value ShowParity
  // takes for no selection.
  f.parity_kind = even_->isChecked() ? 0 : odd_->isChecked() ? 1 : -1;
  f.data_bits = Std(data_bits_->text());
  f.input_queue = Std(input_queue_->text());
  f.output_queue = Std(output_queue_->text());
  return f;
}

void ComSettingsDialog::accept() {
  if (const auto e = Form().Check()) {
    // Data bits and the input buffer are matched by control id; an error for any other control
    // puts the focus on the output buffer field.
    QLineEdit* edit = e->control == control::kDataBits     ? data_bits_
                      : e->control == control::kInputQueue ? input_queue_
                                                                    : output_queue_;
    ShowFieldError(messages_, *e, edit);
    return;
  }
  QDialog::accept();
}

// --- "Advanced options"

OptionsSheet::OptionsSheet(const comtera::OptionsForm& form, platform::ui::MessageService& messages,
                           QWidget* parent)
    : QDialog(parent), messages_(messages), form_(form) {
  // form_ is a copy, so edits made here leave the caller's form unchanged.
  setObjectName("OptionsSheet");
  setWindowTitle("Advanced options");
  tabs_ = new QTabWidget;
  // Keep files widgets under building_page_, so it must be set before each page builder runs. The
  // page constants are also passed to setCurrentIndex in accept, so the tabs have to be added in
  // the order of those values.
  building_page_ = kSymbolPage;
  tabs_->addTab(SymbolPage(), "Symbol");
  building_page_ = kBinaryPage;
  tabs_->addTab(BinaryPage(), "Binary");
  building_page_ = kAdvancedPage;
  tabs_->addTab(AdvancedPage(), "Advanced");
  building_page_ = kComPage;
  tabs_->addTab(ComPage(), "\"COM\"");
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(tabs_);
  layout->addWidget(OkCancel(this));
}

// Registers a widget under the page being built and returns it, so the call can sit inside
// addWidget. The key includes the page, so an id may recur on another page, but a repeat on the
// same page replaces the earlier entry. The map is for lookup; layouts and parents own the
// widgets.
QWidget* OptionsSheet::Keep(int id, QWidget* w) {
  controls_[{building_page_, id}] = w;
  return w;
}

// Returns null for an unregistered key. The readers that use static_cast dereference the result at
// once, so each id they ask for must have been passed to Keep with a matching widget type.
QWidget* OptionsSheet::Control(int page, int id) const {
  const auto it = controls_.find({page, id});
  return it == controls_.end() ? nullptr : it->second;
}

namespace {

QCheckBox* Check(const char* text, bool on) {
  auto* c = new QCheckBox(text);
  c->setChecked(on);
  return c;
}
QLineEdit* Edit(const std::string& text) {
  auto* e = new QLineEdit(QString::fromStdString(text));
  e->setMaximumWidth(90);
  return e;
}

}  // namespace

// Takes four consecutive ids starting at first_id, in the order 0xa, 0xd, 0x0, semicolon.
// CheckedEndOfLine depends on these offsets, so the two must change together.
QWidget* OptionsSheet::EndOfLineBox(int first_id, const comtera::EndOfLineSymbols& eol) {
  auto* box = new QGroupBox;
  auto* e = new QVBoxLayout(box);
  e->addWidget(Keep(first_id, Check("    0xa", eol.lf != 0)));
  e->addWidget(Keep(first_id + 1, Check("    0xd", eol.cr != 0)));
  e->addWidget(Keep(first_id + 2, Check("    0x0", eol.nul != 0)));
  e->addWidget(Keep(first_id + 3, Check("    ' ; '", eol.semicolon != 0)));
  return box;
}

comtera::EndOfLineSymbols OptionsSheet::CheckedEndOfLine(int page, int first_id) const {
  const auto checked = [&](int offset) {
    // A box yields exactly 1 or 0, so a stored flag of any other nonzero value is normalized to 1
    // when read back.
    return static_cast<QCheckBox*>(Control(page, first_id + offset))->isChecked() ? 1 : 0;
  };
  // The initializer is positional and differs from the on-screen order: offset 2 is the 0x0 box, 0
  // is 0xa, 1 is 0xd and 3 is the semicolon.
  return {checked(2), checked(0), checked(1), checked(3)};
}

QWidget* OptionsSheet::SymbolPage() {
  auto* page = new QWidget;
  auto* group = new QGroupBox("Send symbol data via COM");
  auto* g = new QGridLayout(group);
  // Occupies ids 1042 to 1045; Collect passes the same starting id.
  g->addWidget(EndOfLineBox(1042, form_.symbol_eol), 0, 0, 2, 1);
  auto* timeout = new QGroupBox("Timeout value ( msec) .");
  auto* t = new QGridLayout(timeout);
  t->addWidget(Keep(control::kSymbolDelay, Edit(form_.symbol_delay)), 0, 0);
  t->addWidget(new QLabel("delay after symbol"), 0, 1);
  g->addWidget(timeout, 0, 1);
  auto* prompt = new QHBoxLayout;
  prompt->addWidget(Keep(control::kPrompt, Edit(form_.prompt)));
  prompt->addWidget(new QLabel("Prompt"));
  prompt->addStretch();
  g->addLayout(prompt, 1, 1);
  auto* outer = new QVBoxLayout(page);
  outer->addWidget(group);
  outer->addStretch();
  return page;
}

QWidget* OptionsSheet::BinaryPage() {
  auto* page = new QWidget;
  auto* group = new QGroupBox("Send binary data via COM");
  auto* g = new QGridLayout(group);
  // Occupies ids 1046 to 1049, directly after the block used on the symbol page.
  g->addWidget(EndOfLineBox(1046, form_.binary_eol), 0, 0);
  auto* timeout = new QGroupBox("Timeout values ( msec ).");
  auto* t = new QGridLayout(timeout);
  t->addWidget(Keep(control::kBinaryDelay, Edit(form_.binary_delay)), 0, 0);
  t->addWidget(new QLabel("delay after symbol"), 0, 1);
  t->addWidget(Keep(control::kBinaryEolDelay, Edit(form_.binary_end_of_line_delay)), 1, 0);
  t->addWidget(new QLabel("delay after end of line"), 1, 1);
  t->addWidget(Keep(control::kBinaryStreamTimeout, Edit(form_.binary_stream_timeout)), 2, 0);
  t->addWidget(new QLabel("stream interrupt timeout"), 2, 1);
  g->addWidget(timeout, 0, 1);
  auto* outer = new QVBoxLayout(page);
  outer->addWidget(group);
  outer->addStretch();
  return page;
}

QWidget* OptionsSheet::AdvancedPage() {
  auto* page = new QWidget;
  auto* g = new QGridLayout(page);
  auto* receive = new QGroupBox("Receive");
  auto* r = new QHBoxLayout(receive);
  r->addWidget(Keep(control::kReceiveChunk, Edit(form_.receive_chunk)));
  r->addWidget(new QLabel("buffer, byte."));
  g->addWidget(receive, 0, 0);
  auto* lpt = new QGroupBox("Lpt - port");
  auto* l = new QHBoxLayout(lpt);
  l->addWidget(new QLabel("adress (0x)"));
  l->addWidget(Keep(control::kLptAddress, Edit(form_.lpt_address)));
  g->addWidget(lpt, 0, 1);
  g->addWidget(Keep(1054, Check("Echo on .", form_.echo)), 1, 0);
  auto* confirm = new QVBoxLayout;
  confirm->addWidget(Keep(1055, Check("Confirm \"DSP on\"", form_.dsp_on_confirmation)));
  confirm->addWidget(new QLabel("      for LPT downloading."));
  g->addLayout(confirm, 1, 1);
  // Keep returns a plain QWidget pointer, so the cast recovers the type needed for the connection.
  auto* dos = static_cast<QCheckBox*>(Keep(1203, Check("Format DOS Text", form_.format_dos_text)));
  g->addWidget(dos, 2, 0);
  connect(dos, &QCheckBox::clicked, this, [this](bool on) { form_.format_dos_text = on; });
  auto* exp = new QGroupBox;
  auto* x = new QVBoxLayout(exp);
  x->addWidget(Keep(1211, Check("Including differential array", form_.including_differential_array)));
  x->addWidget(Keep(1214, Check("Array data in normal order", form_.array_data_normal_order)));
  auto* sep = new QGroupBox("Choose the separator symbol");
  auto* s = new QHBoxLayout(sep);
  auto* point = new QRadioButton("' . ' (point)");
  auto* comma = new QRadioButton("' , ' (comma)");
  // Zero selects the point and any nonzero value the comma. The choice is written back by the
  // click handlers below, not by Collect, so an untouched nonzero value keeps its exact number.
  point->setChecked(form_.decimal_comma == 0);
  comma->setChecked(form_.decimal_comma != 0);
  s->addWidget(Keep(1215, point));
  s->addWidget(Keep(1216, comma));
  connect(point, &QRadioButton::clicked, this, [this] { form_.decimal_comma = 0; });
  connect(comma, &QRadioButton::clicked, this, [this] { form_.decimal_comma = 1; });
  x->addWidget(sep);
  g->addWidget(exp, 3, 0, 1, 2);
  return page;
}

QWidget* OptionsSheet::ComPage() {
  auto* page = new QWidget;
  auto* g = new QGridLayout(page);
  g->addWidget(Keep(1056, Check("CTS output flow control", form_.cts_output_flow)), 0, 0, 1, 2);
  g->addWidget(Keep(1057, Check("DSR output low control", form_.dsr_output_flow)), 1, 0, 1, 2);
  g->addWidget(Keep(1058, Check("DSR sensitivity", form_.dsr_sensitivity)), 2, 0, 1, 2);
  auto* rts = new QGroupBox("RTS flow control");
  auto* r = new QVBoxLayout(rts);
  // id runs on through both radio groups, giving RTS 1059 to 1062 and DTR 1063 to 1065, while
  // value restarts at 0 for each group because it is the number stored in the form.
  int id = 1059, value = 0;
  for (const char* text : {"RTS_control_disable", "RTS_control_enable", "RTS_control_handshake", "RTS_control_toggle"}) {
    auto* b = new QRadioButton(text);
    b->setChecked(form_.rts_control == value);
    // value is captured by copy, so each button keeps its own number after the loop moves on.
    // Collect does not read these buttons, so this handler is what carries a choice into form_. A
    // stored value matching no button leaves the group unselected and stays in place until a
    // click.
    connect(b, &QRadioButton::clicked, this, [this, value] { form_.rts_control = value; });
    r->addWidget(Keep(id++, b));
    ++value;
  }
  // Each set of radio buttons sits in its own group box, and Qt makes sibling radio buttons
  // exclusive per parent, so RTS and DTR choices do not disturb each other.
  g->addWidget(rts, 3, 0);
  auto* dtr = new QGroupBox("DTR flow control type");
  auto* d = new QVBoxLayout(dtr);
  value = 0;
  for (const char* text : {"DTR_control_disable", "DTR_control_enable", "DTR_control_handshake"}) {
    auto* b = new QRadioButton(text);
    b->setChecked(form_.dtr_control == value);
    connect(b, &QRadioButton::clicked, this, [this, value] { form_.dtr_control = value; });
    d->addWidget(Keep(id++, b));
    ++value;
  }
  d->addStretch();
  g->addWidget(dtr, 3, 1);
  return page;
}

// Copies the checkboxes and text fields into form_, using the page and id pairs given to Keep. The
// separator, RTS and DTR choices are absent because their click handlers have already stored them.
void OptionsSheet::Collect() {
  const auto checked = [this](int page, int id) {
    return static_cast<QCheckBox*>(Control(page, id))->isChecked() ? 1 : 0;
  };
  const auto text = [this](int page, int id) { return Std(static_cast<QLineEdit*>(Control(page, id))->text()); };
  form_.symbol_eol = CheckedEndOfLine(kSymbolPage, 1042);
  form_.symbol_delay = text(kSymbolPage, control::kSymbolDelay);
  form_.prompt = text(kSymbolPage, control::kPrompt);
  form_.binary_eol = CheckedEndOfLine(kBinaryPage, 1046);
  form_.binary_delay = text(kBinaryPage, control::kBinaryDelay);
  form_.binary_end_of_line_delay = text(kBinaryPage, control::kBinaryEolDelay);
  form_.binary_stream_timeout = text(kBinaryPage, control::kBinaryStreamTimeout);
  form_.receive_chunk = text(kAdvancedPage, control::kReceiveChunk);
  form_.lpt_address = text(kAdvancedPage, control::kLptAddress);
  form_.echo = checked(kAdvancedPage, 1054) != 0;
  form_.dsp_on_confirmation = checked(kAdvancedPage, 1055) != 0;
  form_.format_dos_text = checked(kAdvancedPage, 1203) != 0;
  form_.including_differential_array = checked(kAdvancedPage, 1211) != 0;
  form_.array_data_normal_order = checked(kAdvancedPage, 1214) != 0;
  form_.cts_output_flow = checked(kComPage, 1056) != 0;
  form_.dsr_output_flow = checked(kComPage, 1057) != 0;
  form_.dsr_sensitivity = checked(kComPage, 1058) != 0;
}

// Collect has to run first, since Check looks at form_ and not at the widgets. After a failed
// check form_ keeps the rejected text and the dialog stays open for correction.
void OptionsSheet::accept() {
  Collect();
  if (const auto e = form_.Check()) {
    // Controls not listed in the switch, such as the receive buffer and LPT address, fall to the
    // advanced page.
    int page = kAdvancedPage;
    switch (e->control) {
      case control::kSymbolDelay:
      case control::kPrompt: page = kSymbolPage; break;
      case control::kBinaryDelay:
      case control::kBinaryEolDelay:
      case control::kBinaryStreamTimeout: page = kBinaryPage; break;
      default: break;
    }
    // The tab is brought forward before the error is shown, so the field that gets the focus and
    // selection is on the visible page.
    tabs_->setCurrentIndex(page);
    // qobject_cast gives null when the control is unregistered or is not a line edit, and
    // ShowFieldError then shows just the message.
    ShowFieldError(messages_, *e, qobject_cast<QLineEdit*>(Control(page, e->control)));
    return;
  }
  QDialog::accept();
}

}  // namespace comtera_ui
