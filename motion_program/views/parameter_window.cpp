/*
 * Builds a window with one tab of machine parameters per axis and a row shared by all axes, and
 * supplies small widgets for number entry and picture controls. Edits, choices and clicks go
 * through Input to the ParameterForm and then to after_input_; Refresh copies the form's state
 * back into the widgets. The Copy button is the exception, as it also follows its form control
 * through a property callback. That callback captures the window, so the destructor and Detach
 * both remove it from the form.
 */
#include "parameter_window.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "buttara/pic_command.h"
#include "button_layout.h"
#include "pictures.h"
#include "platform/ui/control_registry.h"
#include "platform/ui/twips.h"

namespace movanta::views {

namespace {

constexpr char kBackspace = '\b';

// A group that passes pointer moves over its free surface to a handler.
class MoveWatcher final : public QObject {
 public:
  MoveWatcher(QObject* parent, std::function<void()> on_move) : QObject(parent), on_move_(std::move(on_move)) {}
  bool eventFilter(QObject*, QEvent* event) override {
    // The handler runs on the side; returning false leaves the panel's own handling of the event
    // unchanged.
    if (event->type() == QEvent::MouseMove && on_move_) on_move_();
    return false;
  }

 private:
  std::function<void()> on_move_;
};

void WatchMoves(QWidget* panel, MoveWatcher* watcher) {
  // Without tracking, moves would arrive only while a mouse button is down. One watcher can serve
  // several panels.
  panel->setMouseTracking(true);
  panel->installEventFilter(watcher);
}

QLabel* Caption(const char* text, QWidget* parent) { return new QLabel(text, parent); }

}  // namespace

// ---- small widgets ------------------------------------------------------------

NumberEdit::NumberEdit(QWidget* parent, std::function<bool(char, std::size_t, std::size_t)> filter,
                       std::function<void(const std::string&)> edited)
    : QWidget(parent), line_(new QLineEdit(this)), filter_(std::move(filter)) {
  auto* layout = new QHBoxLayout(this);
  // With no margins the line edit fills the wrapper, so a fixed width set on the NumberEdit is the
  // width of the visible box.
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(line_);
  line_->setAlignment(Qt::AlignRight);
  // Key presses go to the inner line edit, so the wrapper must filter them there to see them
  // before the text changes.
  line_->installEventFilter(this);
  // textEdited reports changes made by the operator, including paste and undo, but not setText, so
  // Refresh causes no echo. Pasted text does not pass filter_, so edited can receive characters
  // that typing would not produce.
  QObject::connect(line_, &QLineEdit::textEdited, [edited](const QString& text) { edited(text.toStdString()); });
}

// Checks typed characters before the line edit sees them. Returning true swallows the key, false
// lets it through; keys that type nothing pass without asking filter_.
bool NumberEdit::eventFilter(QObject* watched, QEvent* event) {
  if (watched != line_ || event->type() != QEvent::KeyPress) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  // Shortcuts (copy, paste, undo) are not typed characters.
  if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
  char typed = 0;
  // Backspace is tested by key code because its character lies below 0x20 and would fail the
  // printable test that follows.
  if (key->key() == Qt::Key_Backspace) {
    typed = kBackspace;
  } else if (key->text().size() == 1 && key->text()[0].unicode() >= 0x20) {
    // The filter takes a plain char, so everything from 0x7F up is reported as a question mark.
    // The digit 5 (0x35) arrives unchanged, while an accented letter such as U+00E9 becomes the
    // substitute.
    const char16_t c = key->text()[0].unicode();
    typed = c < 0x7F ? static_cast<char>(c) : '?';
  } else {
    return false;  // cursor keys, Delete, Enter
  }
  // The length includes the selected part, which a typed character replaces. With 8 characters of
  // which 3 are selected, the result has 8 - 3 + 1 = 6, so a length rule needs both numbers.
  const auto length = static_cast<std::size_t>(line_->text().size());
  const auto selected = static_cast<std::size_t>(line_->selectedText().size());
  // The meaning flips here: filter_ answers true to accept the key, while an event filter returns
  // true to stop it.
  return !filter_(typed, length, selected);
}

CheckPictureWidget::CheckPictureWidget(QWidget* parent) : QWidget(parent) {
  setFixedSize(17, 17);
  // Tracking makes on_move run while the pointer only hovers.
  setMouseTracking(true);
}

void CheckPictureWidget::SetFace(CheckFace face) {
  // Refresh sets the face on each run; an unchanged one needs no repaint.
  if (face_ == face) return;
  face_ = face;
  update();
}

void CheckPictureWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.drawImage(QPoint(0, 0), CheckPicture(face_));
}

void CheckPictureWidget::mousePressEvent(QMouseEvent* event) {
  // Reports the press at once, while on_click waits for the release. An owner sets the callback
  // whose timing it needs, and the face does not change until SetFace is called.
  if (event->button() == Qt::LeftButton && on_press) on_press();
}

void CheckPictureWidget::mouseReleaseEvent(QMouseEvent* event) {
  // Qt sends the release to the widget that took the press, even if the pointer has left it. The
  // rect test therefore lets the operator cancel a click by sliding off before letting go.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && on_click) on_click();
}

void CheckPictureWidget::mouseMoveEvent(QMouseEvent*) {
  if (on_move) on_move();
}

ApplyPictureWidget::ApplyPictureWidget(QWidget* parent) : QWidget(parent) {
  // Sized by the released picture; the pressed one is drawn from the same corner without scaling
  // and should match it.
  setFixedSize(ApplyPicture(false).size());
  setToolTip("QMX_SetMachParam");
}

void ApplyPictureWidget::SetPressedLook(bool pressed) {
  if (pressed_look_ == pressed) return;
  pressed_look_ = pressed;
  update();
}

void ApplyPictureWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.drawImage(QPoint(0, 0), ApplyPicture(pressed_look_));
  if (pressed_look_) {
    // A one-pixel outline reaches one pixel beyond the rectangle's width and height. For a widget
    // 80 pixels wide the shrunken width of 79 puts the right edge on column 79, the last one
    // visible.
    painter.setPen(QPen(Qt::black, 1));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
  }
}

void ApplyPictureWidget::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && on_down) on_down();
}

void ApplyPictureWidget::mouseReleaseEvent(QMouseEvent* event) {
  // Unlike the click of a CheckPictureWidget, the release is reported wherever the pointer is, so
  // each left press that calls on_down is normally followed by on_up. The pressed look is not
  // touched here; it follows the form through Refresh.
  if (event->button() == Qt::LeftButton && on_up) on_up();
}

// ---- the window -----------------------------------------------------------------

ParameterWindow::ParameterWindow(QWidget* parent, ParameterForm& form, std::function<void()> after_input)
    : QWidget(parent), form_(&form), after_input_(std::move(after_input)) {
  setObjectName("frmParameter");
  setAutoFillBackground(true);
  // At the usual 15 twips to a pixel this is about 693 by 470 pixels; the constructor may enlarge
  // it at the end.
  setGeometry(platform::ui::TwipsRect(0, 0, 10400, 7050));

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(6, 6, 6, 6);
  tabs_ = new QTabWidget(this);
  tabs_->setObjectName("tabParameter");
  // BuildAxisTab returns a page without a parent, and addTab takes ownership of it. Adding the
  // pages in axis order makes the tab index equal to the axis number.
  for (int axis = 0; axis < kAxes; ++axis) tabs_->addTab(BuildAxisTab(axis), QString("Axis %1").arg(axis));
  // tabBarClicked comes from the mouse only, so setCurrentIndex in Refresh does not return as
  // input. Qt passes -1 when the click hits no tab.
  QObject::connect(tabs_, &QTabWidget::tabBarClicked, [this](int tab) {
    Input([tab](ParameterForm& f) { f.SelectTab(tab); });
  });
  layout->addWidget(tabs_, 1);

  auto* all_axes = new QGroupBox("All Axes", this);
  auto* row = new QHBoxLayout(all_axes);
  row->addWidget(Caption("Max. Speed :", all_axes));
  // One maximum speed serves all axes, so the axis argument is a fixed 0.
  max_speed_ = new NumberEdit(
      all_axes,
      [this](char key, std::size_t length, std::size_t selected) {
        return form_ != nullptr && form_->KeyPress(BoxKind::MaxSpeed, 0, key, length, selected);
      },
      [this](const std::string& text) { Input([&](ParameterForm& f) { f.SetText(BoxKind::MaxSpeed, 0, text); }); });
  max_speed_->setObjectName("txtMaxSpeed");
  max_speed_->setToolTip("QMX_SetSysMaxSpeed");
  max_speed_->setFixedWidth(110);
  row->addWidget(max_speed_);
  row->addWidget(Caption("pulse/sec", all_axes));
  row->addStretch(1);
  apply_ = new ApplyPictureWidget(all_axes);
  apply_->setObjectName("CmdParaSetting");
  // Press and release are separate actions on the form, which also decides through
  // ApplyPressedLook when the picture looks pressed.
  apply_->on_down = [this] { Input([](ParameterForm& f) { f.ApplyDown(); }); };
  apply_->on_up = [this] { Input([](ParameterForm& f) { f.ApplyUp(); }); };
  row->addWidget(apply_);
  layout->addWidget(all_axes);
  // The layout's size, where the fonts on hand need more than the design.
  resize(size().expandedTo(sizeHint()));
  // Refresh reads the widgets of all tabs and of the shared row without null tests, so it can run
  // only after everything is built.
  Refresh();
}

ParameterWindow::~ParameterWindow() {
  // The form can outlive the window, and its callback captures this window and uses copy_.
  // Replacing it with an empty one keeps a later property change from reaching deleted objects.
  if (form_ != nullptr) form_->CopyButton().control.OnPropertyChanged({});
}

// Builds the page for one axis and records in axes_ the widgets that Refresh needs. It reads form_
// without a null test, so it belongs in the constructor, before Detach can happen.
QWidget* ParameterWindow::BuildAxisTab(int axis) {
  AxisWidgets& w = axes_[static_cast<std::size_t>(axis)];
  auto* page = new QWidget;
  auto* grid = new QGridLayout(page);
  // The page owns the watcher. Each move over a watched panel goes through Input, so after_input_
  // runs for it too.
  auto* frame_moves = new MoveWatcher(page, [this] { Input([](ParameterForm& f) { f.FrameMove(); }); });

  // This helper captures the locals by reference, which is fine because it is used only during
  // this call. The inner slot outlives the call and therefore copies kind and axis.
  const auto combo = [&](ListKind kind, QWidget* parent, const char* tip) {
    auto* box = new QComboBox(parent);
    // Items are loaded once, and Refresh changes only the index and the enabled state; the form's
    // item order must stay fixed, because the index is all that is passed back.
    for (const std::string& item : form_->List(kind, axis).items) box->addItem(QString::fromStdString(item));
    box->setToolTip(tip);
    QObject::connect(box, &QComboBox::activated, [this, kind, axis](int index) {
      Input([&](ParameterForm& f) { f.SelectIndex(kind, axis, index); });
    });
    w.lists[static_cast<std::size_t>(kind)] = box;
    return box;
  };
  // Unlike combo, this helper does not record the box; the caller has to store the result in
  // w.high or w.low for Refresh.
  const auto number = [&](BoxKind kind, QWidget* parent, const char* tip) {
    auto* edit = new NumberEdit(
        parent,
        [this, kind, axis](char key, std::size_t length, std::size_t selected) {
          return form_ != nullptr && form_->KeyPress(kind, axis, key, length, selected);
        },
        [this, kind, axis](const std::string& text) {
          Input([&](ParameterForm& f) { f.SetText(kind, axis, text); });
        });
    edit->setToolTip(tip);
    edit->setFixedWidth(100);
    return edit;
  };

  auto* pulse = new QGroupBox("Pulse Format", page);
  auto* pulse_grid = new QGridLayout(pulse);
  pulse_grid->addWidget(Caption("Driver Pulse Mode :", pulse), 0, 0);
  pulse_grid->addWidget(combo(ListKind::PulseMode, pulse, "wPulseMode"), 0, 1);
  pulse_grid->addWidget(Caption("Pulse Width :", pulse), 1, 0);
  pulse_grid->addWidget(combo(ListKind::PulseWidth, pulse, "wPulseWidth"), 1, 1);
  grid->addWidget(pulse, 0, 0);

  auto* home = new QGroupBox("Home", page);
  auto* home_grid = new QGridLayout(home);
  home_grid->addWidget(Caption("Type:", home), 0, 0);
  home_grid->addWidget(combo(ListKind::HomeType, home, "HOME_CONFIG.wType"), 0, 1);
  home_grid->addWidget(Caption("Sensor Mode:", home), 1, 0);
  home_grid->addWidget(combo(ListKind::SensorMode, home, "HOME_CONFIG.wSensorMode"), 1, 1);
  home_grid->addWidget(Caption("Find Home Direction :", home), 2, 0);
  home_grid->addWidget(combo(ListKind::FindHome, home, "HOME_CONFIG.wPhase0Dir"), 2, 1);
  home_grid->addWidget(Caption("Leave Home Direction :", home), 3, 0);
  home_grid->addWidget(combo(ListKind::LeftHome, home, "HOME_CONFIG.wPhase1Dir"), 3, 1);
  grid->addWidget(home, 0, 1, 2, 1);

  auto* hardware = new QGroupBox("Hardware Limit", page);
  auto* hardware_row = new QHBoxLayout(hardware);
  auto* sensor = new QGroupBox("Sensor-Mode", hardware);
  auto* sensor_grid = new QGridLayout(sensor);
  sensor_grid->addWidget(Caption("+ Limit :", sensor), 0, 0);
  sensor_grid->addWidget(combo(ListKind::OverTravelUp, sensor, "wOverTravelUpSensorMode"), 0, 1);
  sensor_grid->addWidget(Caption(" - Limit :", sensor), 1, 0);
  sensor_grid->addWidget(combo(ListKind::OverTravelDown, sensor, "wOverTravelDownSensorMode"), 1, 1);
  hardware_row->addWidget(sensor);
  // Kept in w because Refresh enables or disables the whole frame, in addition to each option
  // inside it.
  w.limit_check_frame = new QGroupBox("Limit Switch Check Mode", hardware);
  w.limit_check_frame->setObjectName(QString("FrameLimitChk%1").arg(axis));
  auto* options = new QVBoxLayout(w.limit_check_frame);
  w.direction = new QRadioButton("Direction-Sensitive", w.limit_check_frame);
  w.no_direction = new QRadioButton("Non Direction-Sensitive", w.limit_check_frame);
  for (QRadioButton* option : {w.direction, w.no_direction}) {
    option->setAutoExclusive(false);  // the program may select neither
    options->addWidget(option);
  }
  // Qt does not link the two options, so a click on one leaves the other's mark alone. Refresh
  // then sets both marks from the form.
  QObject::connect(w.direction, &QRadioButton::clicked, [this, axis] {
    Input([axis](ParameterForm& f) { f.ClickDirection(axis); });
  });
  QObject::connect(w.no_direction, &QRadioButton::clicked, [this, axis] {
    Input([axis](ParameterForm& f) { f.ClickNoDirection(axis); });
  });
  hardware_row->addWidget(w.limit_check_frame);
  grid->addWidget(hardware, 2, 0, 1, 2);

  auto* software = new QGroupBox("Software Limit", page);
  auto* software_grid = new QGridLayout(software);
  w.software_limit = new CheckPictureWidget(software);
  w.software_limit->setToolTip("QMX_SetOverTravelCheck");
  // Acts on the press itself, whereas the AB phase swap check below waits for a completed click.
  w.software_limit->on_press = [this, axis] { Input([axis](ParameterForm& f) { f.PressSoftwareLimitCheck(axis); }); };
  // The check handles its own moves, and they do not travel on to the group around it. The form
  // thus gets SoftwareLimitCheckMove over the check and FrameMove over the free surface beside it.
  w.software_limit->on_move = [this, axis] { Input([axis](ParameterForm& f) { f.SoftwareLimitCheckMove(axis); }); };
  software_grid->addWidget(w.software_limit, 0, 0, Qt::AlignCenter);
  software_grid->addWidget(Caption("Check", software), 0, 1, 1, 2);
  software_grid->addWidget(Caption("+Limit :", software), 1, 0);
  w.high = number(BoxKind::HighLimit, software, "dfHighLimit");
  software_grid->addWidget(w.high, 1, 1);
  software_grid->addWidget(Caption("Pulses", software), 1, 2);
  software_grid->addWidget(Caption("-Limit : ", software), 2, 0);
  w.low = number(BoxKind::LowLimit, software, "dfLowimit");
  software_grid->addWidget(w.low, 2, 1);
  software_grid->addWidget(Caption("Pulses", software), 2, 2);
  WatchMoves(software, frame_moves);
  grid->addWidget(software, 3, 0);

  auto* encoder = new QGroupBox("Encoder Format", page);
  auto* encoder_grid = new QGridLayout(encoder);
  encoder_grid->addWidget(Caption("Encoder Type :", encoder), 0, 0, 1, 2);
  encoder_grid->addWidget(combo(ListKind::EncoderType, encoder, "ENCODER_CONFIG.wType"), 0, 2);
  w.ab_swap = new CheckPictureWidget(encoder);
  w.ab_swap->setToolTip("ENCODER_CONFIG.wABSwap");
  w.ab_swap->on_click = [this, axis] { Input([axis](ParameterForm& f) { f.ClickABPhase(axis); }); };
  encoder_grid->addWidget(w.ab_swap, 1, 0);
  // The caption is a separate label with its own enabled flag in the form, so Refresh needs a
  // pointer to it.
  w.ab_swap_caption = Caption("AB Phase Swap", encoder);
  encoder_grid->addWidget(w.ab_swap_caption, 1, 1, 1, 2);
  grid->addWidget(encoder, 1, 0);

  // Only the first tab carries the Copy button, so copy_ is set once and the form has a single
  // callback to remove later.
  if (axis == 0) {
    auto* copy_group = new QGroupBox("Copy Parameter to Other Axes", page);
    auto* copy_row = new QHBoxLayout(copy_group);
    copy_ = CreateButton(copy_group, "Copy", ButtonLook::Plain);
    copy_->setToolTip("Copy Parameter to Other Axes");
    copy_->OnMouseDown([this](auto&, auto&, auto&, auto&) { Input([](ParameterForm& f) { f.CopyButtonDown(); }); });
    copy_->OnMouseUp([this](auto&, auto&, auto&, auto&) { Input([](ParameterForm& f) { f.CopyButtonUp(); }); });
    // Property changes of the form's control reach the button at once through MirrorFace, without
    // waiting for Refresh. Registering replaces nothing in Refresh, which does not touch copy_ at
    // all.
    form_->CopyButton().control.OnPropertyChanged([this](std::string_view property) { MirrorFace(*copy_, property); });
    copy_row->addWidget(copy_);
    copy_row->addStretch(1);
    WatchMoves(copy_group, frame_moves);
    grid->addWidget(copy_group, 3, 1);
  }
  // The empty row 4 takes the spare height, so the groups keep together at the top.
  grid->setRowStretch(4, 1);
  return page;
}

void ParameterWindow::Detach() {
  // Call Detach while the form still exists, because the callback is removed through form_ before
  // the pointer is cleared. The destructor then finds null and leaves the form alone.
  if (form_ != nullptr) form_->CopyButton().control.OnPropertyChanged({});
  form_ = nullptr;
}

// Runs one action and then after_input_, both before returning, so actions may refer to the
// caller's locals. After Detach neither is called.
void ParameterWindow::Input(const std::function<void(ParameterForm&)>& action) {
  if (form_ == nullptr) return;
  action(*form_);
  if (after_input_) after_input_();
}

NumberEdit* ParameterWindow::Edit(BoxKind kind, int axis) const {
  // The axis is used as an index before the kind is looked at, so it must be valid even for
  // MaxSpeed, which ignores it.
  const AxisWidgets& w = axes_[static_cast<std::size_t>(axis)];
  switch (kind) {
    case BoxKind::MaxSpeed: return max_speed_;
    case BoxKind::HighLimit: return w.high;
    case BoxKind::LowLimit: return w.low;
  }
  return max_speed_;
}

QComboBox* ParameterWindow::Combo(ListKind kind, int axis) const {
  // Neither index is checked; the axis must lie from 0 to kAxes - 1.
  return axes_[static_cast<std::size_t>(axis)].lists[static_cast<std::size_t>(kind)];
}

void ParameterWindow::Refresh() {
  if (form_ == nullptr) return;
  const ParameterForm& f = *form_;
  // The form's tab wins over what the tab widget shows, so a page the form did not accept is
  // switched back here.
  if (tabs_->currentIndex() != f.Tab()) tabs_->setCurrentIndex(f.Tab());
  const auto show_box = [](NumberEdit* edit, const NumberBox& box) {
    const QString text = QString::fromStdString(box.text);
    // Equal text is not written again, which keeps the cursor and the undo history while the
    // operator types.
    if (edit->Line()->text() != text) edit->Line()->setText(text);
    edit->setEnabled(box.enabled);
  };
  show_box(max_speed_, f.Box(BoxKind::MaxSpeed));
  apply_->SetPressedLook(f.ApplyPressedLook());
  for (int axis = 0; axis < kAxes; ++axis) {
    AxisWidgets& w = axes_[static_cast<std::size_t>(axis)];
    const AxisControls& c = f.Axis(axis);
    for (int k = 0; k < kListKinds; ++k) {
      const ListControl& list = c.lists[static_cast<std::size_t>(k)];
      QComboBox* box = w.lists[static_cast<std::size_t>(k)];
      // An index of -1 shows the list with nothing selected. No activated signal follows, so the
      // form is not called back.
      if (box->currentIndex() != list.index) box->setCurrentIndex(list.index);
      box->setEnabled(list.enabled);
    }
    show_box(w.high, c.high_limit);
    show_box(w.low, c.low_limit);
    w.ab_swap->SetFace(c.ab_swap);
    w.ab_swap_caption->setEnabled(c.ab_swap_caption_enabled);
    w.software_limit->SetFace(c.software_limit);
    w.limit_check_frame->setEnabled(c.limit_check_frame_enabled);
    // Each mark is set from its own flag, so both can be clear; setChecked emits no clicked and
    // the form sees no input.
    w.direction->setChecked(c.direction.selected);
    w.direction->setEnabled(c.direction.enabled);
    w.no_direction->setChecked(c.no_direction.selected);
    w.no_direction->setEnabled(c.no_direction.enabled);
  }
}

}  // namespace movanta::views
