/*
 * Builds a fixed-layout Qt panel of number boxes, lists, radio buttons, a tick picture and two jog
 * arrows, and keeps it in step with a MotionForm that it points to but does not own. Apart from
 * key checks and pointer moves, a widget callback hands its action to Input, which runs it on the
 * form and then calls after_input_. State comes back through Refresh, whose setters for text,
 * index and check marks do not fire the input signals. The constructor must create the widgets
 * before the first Refresh, and after Detach both Input and Refresh do nothing.
 */
#include "motion_window.h"

#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QRadioButton>
#include <QStyle>

#include "parameter_window.h"
#include "pictures.h"
#include "platform/ui/twips.h"

namespace movanta::views {

namespace {

using platform::ui::TwipsRect;

// Yellow text on dark green; red over MaxSpeed; dimmed while disabled.
constexpr const char* kBoxStyle =
    "QLineEdit, QComboBox { background: #004000; color: #FFFF00; selection-background-color: #2060C0; }"
    "QLineEdit[over=\"true\"] { color: #FF2020; }"
    "QLineEdit:disabled, QComboBox:disabled { background: #3A4A3A; color: #9A9A70; }"
    "QComboBox QAbstractItemView { background: #004000; color: #FFFF00; }";

// Pixel widths. BuildHomeGroup and BuildCoordinateGroup give their lists another size after
// AddList has applied kListWidth.
constexpr int kBoxWidth = 72;
constexpr int kListWidth = 92;

// Losing the focus to another control of the program runs the box's rule;
// switching to another program does not.
class FocusLossFilter final : public QObject {
 public:
  FocusLossFilter(QObject* parent, std::function<void()> on_loss) : QObject(parent), on_loss_(std::move(on_loss)) {}
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::FocusOut) {
      const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
      // Activating another window gives ActiveWindowFocusReason, and opening a popup such as the
      // context menu gives PopupFocusReason. Neither means that the operator has finished with the
      // box, so the rule waits; Tab or a click on another control gets through.
      if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason && on_loss_) on_loss_();
    }
    // False lets the line edit handle the event as well; swallowing a FocusOut would leave it
    // looking as if it still had the focus.
    return false;
  }

 private:
  std::function<void()> on_loss_;
};

QLabel* Caption(const char* text, QWidget* parent) { return new QLabel(text, parent); }

// The four home speed boxes share one object name, so a lookup by name cannot tell the axes apart;
// Edit with the enum value can. Without a default label, a compiler that checks enum switches can
// warn when a new MotionBox value has no case.
const char* ObjectName(MotionBox box) {
  switch (box) {
    case MotionBox::Speed: return "txtMotionSpeed";
    case MotionBox::DestX: return "txtDestinationX";
    case MotionBox::DestY: return "txtDestinationY";
    case MotionBox::DestZ: return "txtDestinationZ";
    case MotionBox::Delay: return "txtDelay";
    case MotionBox::JogSpeed: return "txtSpdRatio";
    case MotionBox::JogDistance: return "txtOffset";
    case MotionBox::HomeSpeed0:
    case MotionBox::HomeSpeed1:
    case MotionBox::HomeSpeed2:
    case MotionBox::HomeSpeed3: return "txtHomeSpeed";
    case MotionBox::AccTime: return "txtAccTime";
    case MotionBox::DecTime: return "txtDecTime";
  }
  return "";
}

// The four home order lists share a name in the same way; Combo with the enum value picks one of
// them.
const char* ObjectName(MotionList list) {
  switch (list) {
    case MotionList::JogMode: return "cboJogMode";
    case MotionList::Axis: return "cboAxis";
    case MotionList::HomeOrder0:
    case MotionList::HomeOrder1:
    case MotionList::HomeOrder2:
    case MotionList::HomeOrder3: return "cboHomeOrder";
    case MotionList::CoordinateMode: return "cboCoordinateMode";
    case MotionList::AccelerationCurve: return "cboAccelerationCurve";
    case MotionList::DecelerationCurve: return "cboDecelerationCurve";
  }
  return "";
}

}  // namespace

// ---- jog button ---------------------------------------------------------------

JogButtonWidget::JogButtonWidget(QWidget* parent, bool positive) : QWidget(parent), positive_(positive) {
  // The size comes from the enabled, released arrow, and paintEvent draws unscaled from the
  // corner. The other arrow pictures need the same size, or they would be cut off or leave a
  // margin.
  setFixedSize(JogArrowPicture(positive, true, false).size());
  // Without tracking Qt reports moves only while a button is held, and on_move would not run on
  // plain hovering.
  setMouseTracking(true);
  // A press takes the focus, so a box being edited runs its rule first.
  setFocusPolicy(Qt::ClickFocus);
}

JogButtonWidget::~JogButtonWidget() { Lose(); }

void JogButtonWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.drawImage(QPoint(0, 0), JogArrowPicture(positive_, isEnabled(), pressed_));
}

void JogButtonWidget::mousePressEvent(QMouseEvent* event) {
  // A double click arrives here too, because QWidget's default double-click handler calls
  // mousePressEvent, so a quick second press counts as a new one. The pressed_ test stops on_down
  // from running twice for one open press.
  if (event->button() != Qt::LeftButton || pressed_) return;
  // Set before on_down runs, because on_down may lead to the button being disabled or hidden, and
  // Lose reports only while pressed_ is set.
  pressed_ = true;
  update();
  if (on_down) on_down();
}

void JogButtonWidget::mouseReleaseEvent(QMouseEvent* event) {
  // Ignores a release whose press was already closed by Lose. Example: press, the button is
  // disabled, on_lost runs, then the mouse button comes up; pressed_ is false by then, so on_up is
  // not called as well.
  if (event->button() != Qt::LeftButton || !pressed_) return;
  pressed_ = false;
  update();
  if (on_up) on_up();
}

void JogButtonWidget::mouseMoveEvent(QMouseEvent*) {
  if (on_move) on_move();
}

void JogButtonWidget::hideEvent(QHideEvent* event) {
  Lose();
  QWidget::hideEvent(event);
}

void JogButtonWidget::changeEvent(QEvent* event) {
  // Qt also sends EnabledChange when a parent is disabled, so switching off a surrounding group
  // ends a held press too.
  if (event->type() == QEvent::EnabledChange && !isEnabled()) Lose();
  QWidget::changeEvent(event);
}

bool JogButtonWidget::event(QEvent* event) {
  // After either event the release may never arrive here, so the press is closed now. The event
  // still goes to QWidget::event, which dispatches to the other handlers.
  if (event->type() == QEvent::UngrabMouse || event->type() == QEvent::WindowDeactivate) Lose();
  return QWidget::event(event);
}

// Closes an open press once, however many triggers follow one another, such as a disable and then
// a hide. pressed_ is cleared before the callback, so a trigger raised from inside on_lost returns
// at the first test.
void JogButtonWidget::Lose() {
  if (!pressed_) return;
  pressed_ = false;
  if (on_lost) on_lost();
}

// ---- Repeat check -------------------------------------------------------------

RepeatCheckWidget::RepeatCheckWidget(QWidget* parent) : QWidget(parent) { setFixedSize(17, 17); }

void RepeatCheckWidget::SetFaces(const RepeatCheck& faces) {
  // Refresh passes the faces on each run; equal ones stop here and cost no repaint.
  if (faces.face0_visible == faces_.face0_visible && faces.face1_visible == faces_.face1_visible) return;
  faces_ = faces;
  update();
}

void RepeatCheckWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // Face 1 wins when both are visible. With neither visible nothing is drawn, and mousePressEvent
  // ignores the click.
  if (faces_.face1_visible) {
    painter.drawImage(QPoint(0, 0), CheckPicture(CheckFace::Checked));
  } else if (faces_.face0_visible) {
    painter.drawImage(QPoint(0, 0), CheckPicture(CheckFace::Unchecked));
  }
}

void RepeatCheckWidget::mousePressEvent(QMouseEvent* event) {
  // The press only notifies; the picture changes when the form's new faces come back through
  // SetFaces.
  if (event->button() == Qt::LeftButton && (faces_.face0_visible || faces_.face1_visible) && on_press) on_press();
}

// ---- the window -----------------------------------------------------------------

MotionWindowView::MotionWindowView(QWidget* parent, MotionForm& form, std::function<void()> after_input)
    : QWidget(parent), form_(&form), after_input_(std::move(after_input)) {
  setObjectName("frmMotion");
  setAutoFillBackground(true);
  // At the usual 15 twips to a pixel this is about 693 by 391 pixels. The groups below are placed
  // in pixels and reach 466 + 220 = 686 across and 246 + 140 = 386 down, so they just fit.
  setGeometry(TwipsRect(0, 0, 10400, 5870));
  // Child widgets inherit the sheet, so the boxes and lists need no colour calls of their own. The
  // over rule matches a property that Refresh sets on the line edit.
  setStyleSheet(kBoxStyle);

  // The builders read form_ and store their widgets in the member arrays. Refresh uses those
  // entries without a null test, so it must come after the last builder, and a new box or list
  // value needs its AddBox or AddList call in one of them.
  BuildLineGroup()->setGeometry(6, 2, 452, 128);
  BuildJogGroup()->setGeometry(6, 132, 452, 112);
  BuildHomeGroup()->setGeometry(6, 246, 452, 140);
  BuildCoordinateGroup()->setGeometry(466, 2, 220, 72);
  BuildAccelerationGroup()->setGeometry(466, 80, 220, 250);
  Refresh();
}

MotionWindowView::~MotionWindowView() {
  // A jog button going with the window ends its jog.
  for (int b = 0; b < 2; ++b) {
    // Calls the form directly instead of going through Input, so after_input_ does not run for a
    // window that is being destroyed.
    if (form_ != nullptr && jog_[static_cast<std::size_t>(b)]->Pressed()) form_->JogLost(static_cast<JogButton>(b));
  }
  form_ = nullptr;
}

// The widgets keep their last values. Later actions stop at the null test in Input, and the key
// check refuses typed characters.
void MotionWindowView::Detach() { form_ = nullptr; }

// The action runs before Input returns, so callers may capture their locals by reference. Input
// does not redraw anything itself; bringing the widgets up to date after a change is left to
// after_input_ or to a call of Refresh.
void MotionWindowView::Input(const std::function<void(MotionForm&)>& action) {
  if (form_ == nullptr) return;
  action(*form_);
  if (after_input_) after_input_();
}

NumberEdit* MotionWindowView::AddBox(QWidget* parent, MotionBox box) {
  // The first callback decides whether a key may reach the box, before the text changes; true lets
  // it in. The second receives the whole text after each edit by the operator.
  auto* edit = new NumberEdit(
      parent,
      [this, box](char key, std::size_t length, std::size_t selected) {
        return form_ != nullptr && form_->KeyPress(box, key, length, selected);
      },
      [this, box](const std::string& text) { Input([&](MotionForm& f) { f.SetText(box, text); }); });
  edit->setObjectName(ObjectName(box));
  edit->setFixedWidth(kBoxWidth);
  // Replaces the right alignment that NumberEdit sets by default.
  edit->Line()->setAlignment(form_->Box(box).right_aligned ? Qt::AlignRight : Qt::AlignLeft);
  // The inner line edit holds the focus, not its NumberEdit wrapper, so the filter goes there. Its
  // parent is the wrapper, which deletes it together with the box.
  edit->Line()->installEventFilter(
      new FocusLossFilter(edit, [this, box] { Input([box](MotionForm& f) { f.LostFocus(box); }); }));
  boxes_[static_cast<std::size_t>(box)] = edit;
  return edit;
}

QComboBox* MotionWindowView::AddList(QWidget* parent, MotionList list) {
  auto* combo = new QComboBox(parent);
  combo->setObjectName(ObjectName(list));
  // The items are copied once. Refresh later sets only index, state and tool tip, so items changed
  // in the form after construction would not appear.
  for (const std::string& item : form_->List(list).items) combo->addItem(QString::fromStdString(item));
  combo->setFixedWidth(kListWidth);
  // activated comes only from the operator's choice, even if the same item is chosen again.
  // setCurrentIndex does not emit it, so Refresh cannot come back as input.
  QObject::connect(combo, &QComboBox::activated, [this, list](int index) {
    Input([&](MotionForm& f) { f.SelectIndex(list, index); });
  });
  lists_[static_cast<std::size_t>(list)] = combo;
  return combo;
}

QRadioButton* MotionWindowView::AddOption(QWidget* parent, ModeOption option, const char* caption) {
  auto* radio = new QRadioButton(caption, parent);
  radio->setAutoExclusive(false);  // each lies in a group of its own
  QFont bold = radio->font();
  bold.setBold(true);
  radio->setFont(bold);
  // clicked is not emitted by setChecked, so Refresh can set the mark freely. Qt toggles the mark
  // on a click by itself; the next Refresh replaces it with the form's selection.
  QObject::connect(radio, &QRadioButton::clicked, [this, option] {
    Input([option](MotionForm& f) { f.ClickOption(option); });
  });
  options_[static_cast<std::size_t>(option)] = radio;
  return radio;
}

QGroupBox* MotionWindowView::BuildLineGroup() {
  auto* group = new QGroupBox(this);
  auto* grid = new QGridLayout(group);
  grid->setContentsMargins(8, 4, 8, 4);
  grid->setVerticalSpacing(3);
  AddOption(group, ModeOption::GeneralMotion, "General Motion (Linear)")->setObjectName("optGeneralMotion");
  // The fixed index works only while GeneralMotion has the value 0, because AddOption stores by
  // enum value. The jog and home groups rely on 1 and 2 in the same way.
  grid->addWidget(options_[0], 0, 0, 1, 6);
  grid->addWidget(Caption("Speed :", group), 1, 0);
  grid->addWidget(AddBox(group, MotionBox::Speed), 1, 1);
  grid->addWidget(Caption("pulse/sec", group), 1, 2);
  repeat_ = new RepeatCheckWidget(group);
  repeat_->setObjectName("chkRepeat");
  repeat_->on_press = [this] { Input([](MotionForm& f) { f.chkRepeat_MouseDown(); }); };
  // A nested row packs its controls by their own widths, free of the grid's columns; it occupies
  // columns 3 to 5 of grid row 1.
  auto* repeat_row = new QHBoxLayout;
  repeat_row->addWidget(repeat_);
  repeat_row->addWidget(Caption("Repeat", group));
  repeat_row->addSpacing(10);
  repeat_row->addWidget(Caption("Delay :", group));
  repeat_row->addWidget(AddBox(group, MotionBox::Delay));
  repeat_row->addWidget(Caption("sec", group));
  repeat_row->addStretch(1);
  grid->addLayout(repeat_row, 1, 3, 1, 3);
  grid->addWidget(Caption("Command (pulse)", group), 2, 0, 1, 6);
  auto* destinations = new QHBoxLayout;
  const std::pair<const char*, MotionBox> boxes[] = {
      {"0 :", MotionBox::DestX}, {"1 :", MotionBox::DestY}, {"2 :", MotionBox::DestZ}};
  for (const auto& [caption, box] : boxes) {
    destinations->addWidget(Caption(caption, group));
    destinations->addWidget(AddBox(group, box));
    destinations->addSpacing(8);
  }
  destinations->addStretch(1);
  grid->addLayout(destinations, 3, 0, 1, 6);
  return group;
}

QGroupBox* MotionWindowView::BuildJogGroup() {
  auto* group = new QGroupBox(this);
  auto* grid = new QGridLayout(group);
  grid->setContentsMargins(8, 4, 8, 4);
  grid->setVerticalSpacing(3);
  AddOption(group, ModeOption::Jog, "JOG")->setObjectName("optJog");
  grid->addWidget(options_[1], 0, 0, 1, 3);
  grid->addWidget(Caption("Mode :", group), 1, 0);
  grid->addWidget(AddList(group, MotionList::JogMode), 1, 1);
  grid->addWidget(Caption("Axis : ", group), 1, 3);
  grid->addWidget(AddList(group, MotionList::Axis), 1, 4);
  grid->addWidget(Caption("Speed :", group), 2, 0);
  grid->addWidget(AddBox(group, MotionBox::JogSpeed), 2, 1);
  grid->addWidget(Caption("pulse/sec", group), 2, 2);
  grid->addWidget(Caption("Distance :", group), 2, 3);
  grid->addWidget(AddBox(group, MotionBox::JogDistance), 2, 4);
  grid->addWidget(Caption("pulses", group), 2, 5);
  auto* buttons = new QHBoxLayout;
  // The loop index doubles as JogButton value and as position in jog_, so the enum must keep the
  // values 0 and 1.
  for (int b = 0; b < 2; ++b) {
    const auto button = static_cast<JogButton>(b);
    auto* widget = new JogButtonWidget(group, button == JogButton::Positive);
    widget->setObjectName(button == JogButton::Positive ? "CmdPositive" : "CmdNegative");
    widget->on_down = [this, button] { Input([button](MotionForm& f) { f.JogDown(button); }); };
    widget->on_up = [this, button] { Input([button](MotionForm& f) { f.JogUp(button); }); };
    // A lost press matters only while the form still holds a jog; otherwise neither the form nor
    // after_input_ is called.
    widget->on_lost = [this, button] {
      if (form_ != nullptr && form_->JogHeld()) Input([button](MotionForm& f) { f.JogLost(button); });
    };
    // Pointer moves come in quick succession, so they skip Input and its after_input_ call. The
    // tool tip is copied at once because no Refresh follows from here.
    widget->on_move = [this, button] {
      if (form_ == nullptr) return;
      form_->JogMove(button);
      jog_[static_cast<std::size_t>(button)]->setToolTip(QString::fromStdString(form_->Jog(button).tool_tip));
    };
    jog_[static_cast<std::size_t>(b)] = widget;
    buttons->addWidget(widget);
  }
  grid->addLayout(buttons, 0, 4, 1, 2, Qt::AlignRight);
  // The empty column 6 takes the spare width and keeps the controls together on the left.
  grid->setColumnStretch(6, 1);
  return group;
}

QGroupBox* MotionWindowView::BuildHomeGroup() {
  auto* group = new QGroupBox(this);
  auto* grid = new QGridLayout(group);
  grid->setContentsMargins(8, 4, 8, 4);
  grid->setVerticalSpacing(3);
  AddOption(group, ModeOption::Home, "Home")->setObjectName("optHome");
  grid->addWidget(options_[2], 0, 0, 1, 3);
  grid->addWidget(Caption("Speed(pulse/sec)", group), 1, 1);
  grid->addWidget(Caption("Order", group), 1, 2);
  for (int i = 0; i < kAxes; ++i) {
    // Axes 0 and 1 fill the left block, axes 2 and 3 the right one. For i = 3 the column is 3 and
    // the row 2 + 3 % 2 = 3, so the caption lies in column 3, the speed box in 4 and the order
    // list in 5.
    const int column = i < 2 ? 0 : 3;
    const int row = 2 + i % 2;
    // The right block gets its headings once, when its first axis is reached.
    if (i == 2) {
      grid->addWidget(Caption("Speed(pulse/sec)", group), 1, 4);
      grid->addWidget(Caption("Order", group), 1, 5);
    }
    // The temporary string lives until the statement ends, and QLabel keeps its own QString copy,
    // so the pointer does not outlive its text.
    grid->addWidget(Caption((std::to_string(i) + " :").c_str(), group), row, column, Qt::AlignRight);
    grid->addWidget(AddBox(group, HomeSpeedBox(i)), row, column + 1);
    grid->addWidget(AddList(group, HomeOrderList(i)), row, column + 2);
    lists_[static_cast<std::size_t>(HomeOrderList(i))]->setFixedWidth(64);
  }
  grid->setColumnMinimumWidth(3, 24);
  grid->setHorizontalSpacing(4);
  grid->setRowStretch(4, 1);
  return group;
}

QWidget* MotionWindowView::BuildCoordinateGroup() {
  auto* group = new QGroupBox(this);
  coordinate_caption_ = Caption("Coordinate Mode", group);
  coordinate_caption_->setGeometry(10, 6, 200, 18);
  // The list lies exactly over the bordered label; hiding it shows the label.
  relative_label_ = new QLabel(" Relative", group);
  relative_label_->setObjectName("lblRelative");
  relative_label_->setFrameShape(QFrame::Box);
  relative_label_->setAutoFillBackground(true);
  // The style sheet has rules for line edits and combo boxes only, so the label gets the same
  // colours through its palette. The Window colour shows because autoFillBackground is on.
  QPalette palette = relative_label_->palette();
  palette.setColor(QPalette::Window, QColor(0x00, 0x40, 0x00));
  palette.setColor(QPalette::WindowText, QColor(0xFF, 0xFF, 0x00));
  relative_label_->setPalette(palette);
  relative_label_->setGeometry(10, 30, 120, 24);
  QComboBox* list = AddList(group, MotionList::CoordinateMode);
  // Size and position are taken from the label, so moving the label in the line above moves the
  // list along. This also replaces the 92 pixels from AddList with 120 by 24.
  list->setFixedSize(relative_label_->size());
  list->move(relative_label_->pos());
  list->raise();
  return group;
}

QGroupBox* MotionWindowView::BuildAccelerationGroup() {
  // In a group box title a single ampersand marks a shortcut key; the doubled one shows as one
  // plain character.
  acceleration_frame_ = new QGroupBox("Acc && Dec", this);
  acceleration_frame_->setObjectName("AccDecFrame");
  auto* grid = new QGridLayout(acceleration_frame_);
  grid->setContentsMargins(8, 8, 8, 6);
  grid->setVerticalSpacing(2);
  grid->addWidget(Caption("Acc Curve Mode", acceleration_frame_), 0, 0, 1, 2);
  grid->addWidget(AddList(acceleration_frame_, MotionList::AccelerationCurve), 1, 0, 1, 2);
  grid->addWidget(Caption("Dec Curve Mode", acceleration_frame_), 2, 0, 1, 2);
  grid->addWidget(AddList(acceleration_frame_, MotionList::DecelerationCurve), 3, 0, 1, 2);
  grid->addWidget(Caption("Acceleration Time :", acceleration_frame_), 4, 0, 1, 2);
  grid->addWidget(AddBox(acceleration_frame_, MotionBox::AccTime), 5, 0);
  grid->addWidget(Caption("ms", acceleration_frame_), 5, 1);
  grid->addWidget(Caption("Deceleration Time :", acceleration_frame_), 6, 0, 1, 2);
  grid->addWidget(AddBox(acceleration_frame_, MotionBox::DecTime), 7, 0);
  grid->addWidget(Caption("ms", acceleration_frame_), 7, 1);
  return acceleration_frame_;
}

void MotionWindowView::Refresh() {
  if (form_ == nullptr) return;
  const MotionForm& f = *form_;
  for (int b = 0; b < kMotionBoxCount; ++b) {
    const MotionTextBox& box = f.Box(static_cast<MotionBox>(b));
    NumberEdit* edit = boxes_[static_cast<std::size_t>(b)];
    QLineEdit* line = edit->Line();
    const QString text = QString::fromStdString(box.text);
    // Writing equal text again would move the cursor to the end and clear the undo history while
    // the operator types.
    if (line->text() != text) line->setText(text);
    // A max_length of 0 or less leaves the line edit's current limit alone.
    if (box.max_length > 0 && line->maxLength() != box.max_length) line->setMaxLength(box.max_length);
    edit->setEnabled(box.enabled);
    line->setToolTip(QString::fromStdString(box.tool_tip));
    const bool over = box.colour == BoxColour::Red;
    // Qt does not re-evaluate property selectors when a dynamic property changes, so the line is
    // unpolished and polished to pick up the red rule. An unset property reads as false, so a box
    // that starts within range skips this costly step.
    if (line->property("over").toBool() != over) {
      line->setProperty("over", over);
      line->style()->unpolish(line);
      line->style()->polish(line);
    }
  }
  for (int l = 0; l < kMotionListCount; ++l) {
    const MotionListBox& list = f.List(static_cast<MotionList>(l));
    QComboBox* combo = lists_[static_cast<std::size_t>(l)];
    if (combo->currentIndex() != list.index) combo->setCurrentIndex(list.index);
    combo->setEnabled(list.enabled);
    // Hiding the coordinate list uncovers the Relative label beneath it.
    combo->setVisible(list.visible);
    combo->setToolTip(QString::fromStdString(list.tool_tip));
  }
  for (int o = 0; o < 3; ++o) {
    const ModeOptionControl& option = f.Option(static_cast<ModeOption>(o));
    QRadioButton* radio = options_[static_cast<std::size_t>(o)];
    radio->setChecked(option.selected);
    radio->setEnabled(option.enabled);
    radio->setToolTip(QString::fromStdString(option.tool_tip));
  }
  for (int b = 0; b < 2; ++b) {
    const JogButtonControl& button = f.Jog(static_cast<JogButton>(b));
    JogButtonWidget* widget = jog_[static_cast<std::size_t>(b)];
    // Disabling a held button runs its changeEvent and then Lose, so on_lost can call the form and
    // after_input_ while this loop is still running.
    widget->setEnabled(button.enabled);
    widget->setToolTip(QString::fromStdString(button.tool_tip));
    // Lose clears pressed_ without a repaint, so this update brings the released arrow to the
    // screen.
    widget->update();
  }
  repeat_->SetFaces(f.Repeat());
  coordinate_caption_->setEnabled(f.CoordinateCaptionEnabled());
  // Disabling the frame also disables the lists and boxes inside it, whatever their own enabled
  // flags say.
  acceleration_frame_->setEnabled(f.AccelerationGroupEnabled());
}

}  // namespace movanta::views
