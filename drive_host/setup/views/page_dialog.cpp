/*
 * Builds a settings dialog from a PageDescription and keeps it in step with a ParameterPage model.
 * The constructor lays the widgets out in a grid or at the diagram's twips positions and records
 * the named ones in controls_. TrackOperator then carries the operator's input into the model's
 * form, and Sync carries the form back to the widgets. Focus checks, option releases and the OK
 * and Advanced buttons go through the posted_ queue, so they run in order and after the event that
 * caused them. OpenPage runs one dialog modally, and RegisterSetupPages ties menu names to pages.
 */
#include "drive_setup/page_dialog.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFocusEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include "platform/ui/twips.h"

namespace drivara2::setup {
namespace {

using platform::ui::TwipsRect;
using platform::ui::TwipsToPixels;

// Button size and margin of the button column, in twips.
constexpr int kButtonWidth = 1095;
constexpr int kButtonHeight = 375;
constexpr int kMargin = 120;

// The page is matched by its exact name, spelt as here; procedure_windows.cpp opens it under the
// same spelling.
bool RightAligned(const PageDescription& d) {
  return !d.diagram.lines.empty() || d.name == "frmInitinalize_1_CLS";
}

}  // namespace

PageDialog::PageDialog(const PageDescription& description, Drivara2Host& host, QWidget* parent)
    : QDialog(parent), model_(std::make_unique<ParameterPage>(description, host)) {
  setObjectName(QString::fromStdString(description.name));
  setWindowTitle(QString::fromStdString(description.caption));
  // A fixed dialog: title and close box, no minimise or maximise.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  if (description.diagram.lines.empty()) BuildGrid();
  else BuildDiagram();
  // Tab order and signal wiring both look widgets up in controls_, so they must follow the build
  // step.
  ApplyTabOrder();
  TrackOperator();
  model_->on_changed = [this] { Sync(); };
  // Calls done() directly: going through reject() would ask Form_Unload about an unload the model
  // has itself requested.
  model_->on_unload = [this] { QDialog::done(QDialog::Rejected); };
  // Runs after both callbacks are set, so that a change or an unload reported while loading
  // reaches the dialog.
  model_->Form_Load();
  // Subtracting half the dialog's current size turns the screen's centre into a top left corner: a
  // 400 x 300 dialog on a 1920 x 1040 area goes to (760, 370).
  if (QScreen* screen = this->screen()) move(screen->availableGeometry().center() - rect().center());
}

// Both callbacks capture this. They are cleared before the members are destroyed, so the model
// cannot call into a dialog that is half gone.
PageDialog::~PageDialog() {
  model_->on_changed = nullptr;
  model_->on_unload = nullptr;
}

// Returns null for a name without a widget. Callers use this as a test, for example for cmdAdv,
// which exists just on pages with an advanced page.
QWidget* PageDialog::Control(const std::string& name) const {
  const auto it = controls_.find(name);
  return it == controls_.end() ? nullptr : it->second;
}

// An unknown name gives a default QLine, for which isNull() is true. On a grid page lines_ stays
// empty, so that is the answer for every name.
QLine PageDialog::LinePixels(const std::string& name) const {
  const auto it = lines_.find(name);
  return it == lines_.end() ? QLine() : it->second;
}

QPushButton* PageDialog::AddButton(const std::string& name, const QString& caption) {
  auto* button = new QPushButton(caption, this);
  button->setObjectName(QString::fromStdString(name));
  // In a QDialog push buttons are auto-default unless told otherwise, and Enter in an entry box
  // would then press one.
  button->setAutoDefault(false);
  controls_[name] = button;
  return button;
}

// Gathers the items first and places them afterwards, because the header row depends on the whole
// list. Grid column 0 holds the row label; page column c takes grid column 1 + 2c for its widget
// and 2 + 2c for its unit, so column 1 uses 3 and 4.
void PageDialog::BuildGrid() {
  const PageDescription& d = model_->description();
  auto* outer = new QHBoxLayout(this);
  auto* body = new QVBoxLayout;
  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(10);
  grid->setVerticalSpacing(8);
  body->addLayout(grid);
  outer->addLayout(body, 1);
  // Controls in grid order: each labelled place starts a row.
  struct Item {
    GridPlace place;
    QWidget* widget;
    bool whole_width;
  };
  std::vector<Item> items;
  const auto add_options = [&] {
    for (const BoundOptionGroup& g : d.option_groups) {
      auto* frame = new QGroupBox(QString::fromStdString(g.frame_caption), this);
      frame->setObjectName(QString::fromStdString(g.frame));
      auto* v = new QVBoxLayout(frame);
      for (const BoundOption& o : g.options) {
        // The frame is the parent, which limits Qt's automatic exclusion to the options of this
        // one group.
        auto* radio = new QRadioButton(QString::fromStdString(o.caption), frame);
        radio->setObjectName(QString::fromStdString(o.control));
        v->addWidget(radio);
        controls_[o.control] = radio;
      }
      controls_[g.frame] = frame;
      // A frame with no row label in column 0 gets a row of its own across the whole grid.
      items.push_back({g.place, frame, g.place.row_label.empty() && g.place.column == 0});
    }
  };
  // On a kPulseMode page the option groups come before the boxes, on the others after them. The
  // order in items decides the rows.
  if (d.Has(PageHook::kPulseMode)) add_options();
  for (const BoundBox& b : d.boxes) {
    auto* box = new QLineEdit(this);
    box->setObjectName(QString::fromStdString(b.control));
    box->setFixedWidth(TwipsToPixels(1200));
    if (RightAligned(d)) box->setAlignment(Qt::AlignRight);
    controls_[b.control] = box;
    items.push_back({b.place, box, false});
  }
  if (!d.Has(PageHook::kPulseMode)) add_options();

  // The column headers stand over the first row that uses a second column.
  std::size_t header_item = items.size();
  // row_start holds the latest item with a row label, so the headers go above a whole row and not
  // into the middle of it. With items A (column 0), B (column 0) and an unlabelled one in column
  // 1, the third stops the loop and header_item is 1, the index of B.
  for (std::size_t i = 0, row_start = 0; i < items.size(); ++i) {
    if (!items[i].place.row_label.empty()) row_start = i;
    if (items[i].place.column > 0) {
      header_item = row_start;
      break;
    }
  }
  // A single header, or several when no item uses a second column, goes to the top. Without this,
  // header_item could still equal items.size(), which the placing loop does not reach, and the
  // headers would be lost.
  if (d.column_headers.size() == 1 || (!d.column_headers.empty() && header_item == items.size())) header_item = 0;
  int row = -1;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const Item& item = items[i];
    if (i == header_item && !d.column_headers.empty()) {
      ++row;
      for (std::size_t c = 0; c < d.column_headers.size(); ++c) {
        auto* header = new QLabel(QString::fromStdString(d.column_headers[c]), this);
        header->setAlignment(Qt::AlignCenter);
        // Spans the box and unit cells of its column: header 0 covers grid columns 1 and 2, header
        // 1 covers 3 and 4.
        grid->addWidget(header, row, 1 + 2 * static_cast<int>(c), 1, 2);
      }
    }
    // An item without a row label stays on the current row, beside the one before it. The row < 0
    // test lets the very first item open row 0 even when it has no label.
    if (!item.place.row_label.empty() || row < 0 || item.whole_width) {
      ++row;
      if (!item.place.row_label.empty()) {
        auto* label = new QLabel(QString::fromStdString(item.place.row_label), this);
        label->setWordWrap(item.place.row_label.size() > 40);
        label->setMaximumWidth(360);
        grid->addWidget(label, row, 0);
      }
    }
    if (item.whole_width) {
      // A column span of -1 reaches to the grid's last column.
      grid->addWidget(item.widget, row, 0, 1, -1);
      continue;
    }
    // An option frame takes its column's box and unit places.
    const int span = qobject_cast<QGroupBox*>(item.widget) ? 2 : 1;
    grid->addWidget(item.widget, row, 1 + 2 * item.place.column, 1, span);
    if (!item.place.unit.empty())
      grid->addWidget(new QLabel(QString::fromStdString(item.place.unit), this), row, 2 + 2 * item.place.column);
  }
  // The next free grid row, or row 0 when nothing was placed and row is still -1.
  row = std::max(row + 1, 0);
  // Check boxes go into body, below the grid, and so leave row untouched for the motor type list.
  for (const BoundCheckBits& bits : d.check_bits)
    for (const CheckBit& bit : bits.bits) {
      auto* check = new QCheckBox(QString::fromStdString(bit.caption), this);
      check->setObjectName(QString::fromStdString(bit.control));
      controls_[bit.control] = check;
      body->addWidget(check);
    }
  for (const BoundCheckFlag& flag : d.check_flags) {
    auto* check = new QCheckBox(QString::fromStdString(flag.caption), this);
    check->setObjectName(QString::fromStdString(flag.control));
    controls_[flag.control] = check;
    body->addWidget(check);
  }
  if (d.Has(PageHook::kMotorType)) {
    grid->addWidget(new QLabel("Select Motor Type", this), row, 0);
    auto* list = new QComboBox(this);
    list->setObjectName("cboMotor_Type");
    // The length is passed because a string_view need not end in a null character. The order of
    // kMotorTypes gives the index that the form keeps as list_index.
    for (std::string_view type : kMotorTypes) list->addItem(QString::fromUtf8(type.data(), static_cast<int>(type.size())));
    controls_["cboMotor_Type"] = list;
    grid->addWidget(list, row, 1);
  }
  body->addStretch(1);
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(AddButton(d.ok_button, "OK"));
  buttons->addWidget(AddButton("cmdCancel", "Cancel"));
  if (!d.advanced_page.empty()) buttons->addWidget(AddButton("cmdAdv", "Advanced"));
  buttons->addStretch(1);
  outer->addSpacing(12);
  outer->addLayout(buttons);
  // Holds the dialog at the layout's size hint, so it cannot be resized by hand but follows its
  // contents.
  outer->setSizeConstraint(QLayout::SetFixedSize);
}

// Uses no layout: every control is set at its twips place converted to pixels, within a fixed
// client size. The start of the name decides the type, txt for an entry box and anything else for
// a label.
void PageDialog::BuildDiagram() {
  const PageDescription& d = model_->description();
  setFixedSize(TwipsToPixels(d.client_width), TwipsToPixels(d.client_height));
  // The diagram's captions were sized for a small dialog font.
  QFont small = font();
  small.setPixelSize(11);
  // Set before the labels are made, so that the size hints taken from them below are measured in
  // this font.
  setFont(small);
  for (const DiagramLine& l : d.diagram.lines)
    lines_[l.name] = QLine(TwipsToPixels(l.x1), TwipsToPixels(l.y1), TwipsToPixels(l.x2), TwipsToPixels(l.y2));
  for (const PlacedControl& p : d.diagram.placed) {
    QWidget* w = nullptr;
    if (p.control.rfind("txt", 0) == 0) {
      auto* box = new QLineEdit(this);
      box->setAlignment(Qt::AlignRight);
      box->setText("1");
      w = box;
    } else {
      auto* label = new QLabel(QString::fromStdString(p.caption), this);
      if (p.bordered) {
        label->setFrameStyle(QFrame::Box | QFrame::Plain);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // A starting text, like the 1 in the entry boxes; it stands until Sync finds the control
        // in the form.
        label->setText("-1");
      }
      w = label;
    }
    w->setObjectName(QString::fromStdString(p.control));
    QRect place = TwipsRect(p.left, p.top, p.width, p.height);
    // A caption longer than its place grows to the right instead of being cut.
    if (auto* label = qobject_cast<QLabel*>(w); label && !p.bordered)
      place.setWidth(std::max(place.width(), label->sizeHint().width()));
    w->setGeometry(place);
    controls_[p.control] = w;
  }
  // Counts in from the right edge. Each button moves top down by 375 + 120 = 495 twips, so the
  // buttons start at 120, 615 and 1110.
  const int left = d.client_width - kButtonWidth - kMargin;
  int top = kMargin;
  const auto button = [&](const std::string& name, const QString& caption) {
    AddButton(name, caption)->setGeometry(TwipsRect(left, top, kButtonWidth, kButtonHeight));
    top += kButtonHeight + kMargin;
  };
  button(d.ok_button, "OK");
  button("cmdCancel", "Cancel");
  if (!d.advanced_page.empty()) button("cmdAdv", "Advanced");
}

// Links neighbouring names in pairs. A name without a widget drops both pairs it belongs to, so
// its two neighbours are not linked to each other here.
void PageDialog::ApplyTabOrder() {
  const std::vector<std::string>& order = model_->description().tab_order;
  for (std::size_t i = 1; i < order.size(); ++i) {
    QWidget* a = Control(order[i - 1]);
    QWidget* b = Control(order[i]);
    if (a && b) setTabOrder(a, b);
  }
}

void PageDialog::TrackOperator() {
  const PageDescription& d = model_->description();
  for (auto& [name, widget] : controls_) {
    // The handlers outlive the loop and need their own copy; before C++20 a structured binding
    // could not be captured at all.
    const std::string control = name;
    if (auto* box = qobject_cast<QLineEdit*>(widget)) {
      box->installEventFilter(this);
      // textEdited, unlike textChanged, is not emitted by setText, so this handler needs no
      // syncing_ test.
      connect(box, &QLineEdit::textEdited, this,
              [this, control](const QString& text) { model_->form()[control].text = text.toStdString(); });
    } else if (auto* radio = qobject_cast<QRadioButton*>(widget)) {
      radio->installEventFilter(this);
      connect(radio, &QRadioButton::toggled, this, [this, control](bool on) {
        // toggled also fires for setChecked. Without the test, Sync would write half-updated
        // options back into the form it is reading.
        if (!syncing_) model_->form()[control].value = on ? 1 : 0;
      });
    } else if (auto* check = qobject_cast<QCheckBox*>(widget)) {
      connect(check, &QCheckBox::stateChanged, this, [this, control](int state) {
        // The form holds 1 for checked, 2 for partially checked and 0 for unchecked; Sync uses the
        // same values the other way.
        if (!syncing_) model_->form()[control].value = state == Qt::Checked ? 1 : state == Qt::PartiallyChecked ? 2 : 0;
      });
    } else if (auto* list = qobject_cast<QComboBox*>(widget)) {
      connect(list, &QComboBox::currentIndexChanged, this, [this, control](int index) {
        if (!syncing_) model_->form()[control].list_index = index;
      });
    }
  }
  // Both build functions create the OK and Cancel buttons, so these two lookups find a widget; the
  // Advanced button may be absent and is tested first.
  connect(static_cast<QPushButton*>(Control(d.ok_button)), &QPushButton::clicked, this,
          [this, ok = d.ok_button] { PostButton(ok, [this] { model_->Ok(); }); });
  // Cancel writes nothing and is refused while a write waits: it acts at once.
  connect(static_cast<QPushButton*>(Control("cmdCancel")), &QPushButton::clicked, this, [this] { reject(); });
  if (QWidget* adv = Control("cmdAdv")) {
    connect(static_cast<QPushButton*>(adv), &QPushButton::clicked, this, [this] {
      PostButton("cmdAdv", [this] {
        // Looked up when the step runs, since OpenPage sets open_page after the constructor has
        // finished.
        if (open_page) open_page(model_->description().advanced_page, this);
      });
    });
  }
}

// A second press is dropped while the first is still queued under the same name. Busy and enabled
// are tested when the step runs, not at the click, because a focus check queued earlier may have
// changed them.
void PageDialog::PostButton(const std::string& name, std::function<void()> handler) {
  posted_.PostOnce(name, [this, name, handler = std::move(handler)] {
    QWidget* button = Control(name);
    if (model_->Busy() || !button || !button->isEnabled()) return;
    handler();
  });
}

bool PageDialog::eventFilter(QObject* watched, QEvent* event) {
  const std::string name = watched->objectName().toStdString();
  if (qobject_cast<QLineEdit*>(watched) &&
      (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
    // Another window coming up (a message box) moves no focus inside the page.
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    const bool window_switch = reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
    // Posted: a press that moved the focus is delivered whole first, and the
    // button it pressed acts after the box's check. The entry checked is the
    // text the box held when it was left.
    if (event->type() == QEvent::FocusIn && !(window_switch && entered_box_ == name)) {
      // A window switch does not clear entered_box_, so when the dialog becomes active again the
      // same box gets no second GotFocus.
      entered_box_ = name;
      posted_.Post([this, name] { model_->GotFocus(name); });
    }
    if (event->type() == QEvent::FocusOut && !window_switch) {
      if (entered_box_ == name) entered_box_.clear();
      const std::string text = static_cast<QLineEdit*>(watched)->text().toStdString();
      posted_.Post([this, name, text] {
        // Steps run in between may have changed the form's text, so the entry is put back before
        // LostFocus looks at it.
        model_->form()[name].text = text;
        model_->LostFocus(name);
      });
    }
  } else if (auto* radio = qobject_cast<QRadioButton*>(watched);
             radio && event->type() == QEvent::MouseButtonRelease) {
    // The option is selected only once Qt has handled the release.
    QPointer<QRadioButton> option(radio);
    // The QPointer turns null if the button is deleted before the step runs. A release that leaves
    // the option unselected calls nothing.
    posted_.Post([this, option, name] {
      if (option && option->isChecked()) model_->OptionMouseUp(name);
    });
  }
  return QDialog::eventFilter(watched, event);
}

// Copies the form into the widgets. A widget whose name has no entry in the form keeps its state,
// and syncing_ keeps the change signals from writing back.
void PageDialog::Sync() {
  syncing_ = true;
  FormState& form = model_->form();
  setEnabled(form.enabled);
  for (auto& [name, widget] : controls_) {
    const FormControl* c = form.Find(name);
    if (!c) continue;
    widget->setEnabled(c->enabled);
    if (auto* box = qobject_cast<QLineEdit*>(widget)) {
      // setText moves the cursor to the end, so it is skipped when the text already agrees;
      // otherwise each change notice would disturb typing.
      if (box->text().toStdString() != c->text) box->setText(QString::fromStdString(c->text));
    } else if (auto* label = qobject_cast<QLabel*>(widget)) {
      label->setText(QString::fromStdString(c->text));
    } else if (auto* radio = qobject_cast<QRadioButton*>(widget)) {
      radio->setAutoExclusive(false);  // an option group may show neither option
      radio->setChecked(c->value == 1);
      radio->setAutoExclusive(true);
    } else if (auto* check = qobject_cast<QCheckBox*>(widget)) {
      check->setCheckState(c->value == 1 ? Qt::Checked : c->value == 2 ? Qt::PartiallyChecked : Qt::Unchecked);
    } else if (auto* list = qobject_cast<QComboBox*>(widget)) {
      list->setCurrentIndex(c->list_index);
    }
  }
  syncing_ = false;
}

// A true result from Form_Unload means the page refuses to close. For a visible dialog
// QDialog::closeEvent calls reject(), so Form_Unload is asked again there.
void PageDialog::closeEvent(QCloseEvent* event) {
  if (model_->Form_Unload()) {
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

// Escape and the Cancel button both arrive here.
void PageDialog::reject() {
  if (model_->Form_Unload()) return;
  QDialog::reject();
}

void PageDialog::paintEvent(QPaintEvent* event) {
  QDialog::paintEvent(event);
  if (lines_.empty()) return;
  QPainter painter(this);
  // The start of a line's name picks its pen: LineRed is solid red, LineBlue dotted blue, the rest
  // take the text colour. The pen is made anew for each line, so no style carries over.
  for (const auto& [name, line] : lines_) {
    QPen pen(palette().color(QPalette::WindowText));
    if (name.rfind("LineRed", 0) == 0) pen.setColor(QColor(255, 0, 0));
    if (name.rfind("LineBlue", 0) == 0) {
      pen.setColor(QColor(0, 0, 255));
      pen.setStyle(Qt::DotLine);
    }
    painter.setPen(pen);
    painter.drawLine(line);
  }
}

// An unknown page name does nothing. exec() blocks until the dialog closes, which is why the
// dialog can be a local.
void OpenPage(Drivara2Host& host, const std::string& name, QWidget* parent) {
  const PageDescription* description = FindPage(name);
  if (!description) return;
  PageDialog dialog(*description, host, parent);
  // The advanced page opens through this same function with the current dialog as its parent, so
  // pages can nest.
  dialog.open_page = [&host](const std::string& page, QWidget* over) { OpenPage(host, page, over); };
  dialog.exec();
}

void RegisterSetupPages(Drivara2Host& host) {
  static const std::pair<const char*, const char*> kMenuPages[] = {
      {"mnuParameter_PID", "frmSettings_PID"},
      {"mnuParameter_Pulse", "frmSettings_Pulse"},
      {"mnuParameter_InPosition", "frmSettings_InPosition"},
      {"mnuParameter_ER", "frmSettings_ER"},
      {"mnuParameter_SoftLimit", "frmSettings_SoftLimit"},
      {"mnuParameter_LT", "frmSettings_LT"},
      {"mnuParameter_Homing", "frmSettings_Homing"},
      {"mnuParameter_Boot", "frmSettings_Boot"},
      {"mnuParameter_Filter", "frmSettings_Filter"},
      {"mnuInitialize_MotorParameter", "frmMotor_Parameters"},
  };
  for (const auto& [menu, page] : kMenuPages) {
    const std::string name = page;
    // The opener keeps its own copy of the page name but a reference to the host, which must
    // outlive it.
    host.window_openers[menu] = [&host, name] { OpenPage(host, name); };
  }
}

}  // namespace drivara2::setup
