/*
 * Builds the main window and keeps it, together with its child windows, in step with Program.
 * Button presses, child window input and timer ticks are handed to the model first, and then
 * Refresh reads the state back and applies it. Refresh also creates a child view when its form
 * appears, and retires the parameter, motion and editor views when their forms go. Views can be
 * retired from inside their own handlers, so they are detached and hidden at once but deleted
 * later.
 */
#include "main_window.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QTimer>
#include <functional>
#include <QVBoxLayout>

#include "button_layout.h"
#include "editor_window.h"
#include "io_status_window.h"
#include "motion_window.h"
#include "movanta/io_status_form.h"
#include "movanta/motion_form.h"
#include "parameter_window.h"
#include "program_window_view.h"
#include "pictures.h"
#include "platform/ui/font_spec.h"
#include "platform/ui/twips.h"

namespace movanta::views {

namespace {

using platform::ui::TwipsRect;
using platform::ui::TwipsToPixels;

// A panel that paints one of the program's pictures stretched over itself.
class PicturePanel final : public QWidget {
 public:
  enum class Kind { Background, Strip };
  PicturePanel(QWidget* parent, Kind kind) : QWidget(parent), kind_(kind) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), kind_ == Kind::Background ? BackgroundPicture(size()) : StripPicture(size()));
  }

 private:
  Kind kind_;
};

// A cool bar band: a raised frame with its grip and caption.
QFrame* Band(QWidget* parent, const char* caption, Qt::Orientation orientation, QWidget*& body) {
  auto* band = new QFrame(parent);
  band->setFrameShape(QFrame::Panel);
  band->setFrameShadow(QFrame::Raised);
  band->setAutoFillBackground(true);
  // The casts give both branches the common type QBoxLayout*, which the conditional expression
  // needs.
  QBoxLayout* layout = orientation == Qt::Vertical ? static_cast<QBoxLayout*>(new QVBoxLayout(band))
                                                   : static_cast<QBoxLayout*>(new QHBoxLayout(band));
  layout->setContentsMargins(3, 3, 3, 3);
  layout->setSpacing(2);
  if (caption != nullptr) {
    auto* label = new QLabel(caption, band);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
  }
  // The caller receives this empty widget through the reference parameter and puts its contents
  // there. The stretch of 1 gives it the room the caption leaves.
  body = new QWidget(band);
  layout->addWidget(body, 1);
  return band;
}

// The toolbar buttons' surroundings, in the background's colour there.
constexpr platform::ui::OleColor kToolbarColor = platform::ui::Rgb(0x38, 0x5B, 0x8A);

constexpr int kStripHeightTwips = 255;
constexpr int kToolbarHeightTwips = 600;
constexpr int kMotionColumnWidthTwips = 1365;
constexpr int kStatusBandHeightTwips = 1395;
constexpr int kChildWidthTwips = 10400;
constexpr int kChildHeightTwips = 7050;

}  // namespace

// Program is held by reference and must outlive the window.
MainWindow::MainWindow(Program& program) : program_(program) {
  setObjectName("mdifrmMain");
  setWindowTitle(kMainTitle);
  // No Maximize and no Close: Exit is the only way out.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint);

  auto* frame = new PicturePanel(this, PicturePanel::Kind::Background);
  auto* layout = new QVBoxLayout(frame);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto* edge3 = new PicturePanel(frame, PicturePanel::Kind::Strip);
  edge3->setObjectName("picEdge3");
  edge3->setFixedHeight(TwipsToPixels(kStripHeightTwips));
  layout->addWidget(edge3);
  layout->addWidget(BuildToolbar(frame));

  auto* middle = new QHBoxLayout;
  middle->setSpacing(0);
  middle->addWidget(BuildMotionColumn(frame));
  client_ = new QWidget(frame);
  client_->setObjectName("client");
  client_->setMinimumSize(TwipsRect(0, 0, kChildWidthTwips, kChildHeightTwips).size());
  // Stretch 1 gives the client area all the width beyond the fixed motion column.
  middle->addWidget(client_, 1);
  layout->addLayout(middle, 1);

  layout->addWidget(BuildStatusBand(frame));
  auto* edge2 = new PicturePanel(frame, PicturePanel::Kind::Strip);
  edge2->setObjectName("picEdge2");
  edge2->setFixedHeight(TwipsToPixels(150));
  layout->addWidget(edge2);
  setCentralWidget(frame);

  // Made once and kept for the window's lifetime; Refresh only shows or hides it, unlike the views
  // that come and go with their forms.
  program_view_ = new ProgramWindowView(client_, program_, [this] { AfterInput(); });
  program_view_->hide();

  // The window timers: the model's tick runs on this thread.
  const auto add_timer = [this](const WindowTimer& timer, std::function<void()> tick) {
    auto* qt = new QTimer(this);
    qt->setTimerType(Qt::PreciseTimer);
    // A tick may change anything in the model, so each one is followed by a full Refresh, just as
    // user input is.
    QObject::connect(qt, &QTimer::timeout, [this, tick = std::move(tick)] {
      tick();
      Refresh();
    });
    // Stores the address of the model's timer, which must therefore stay in place as long as this
    // window exists. Nothing is started here; FollowTimers does that according to the model's
    // enabled flag.
    timers_.push_back({&timer, qt});
  };
  add_timer(program_.EncoderTimer(), [this] { program_.tmrEncoder_Timer(); });
  add_timer(program_.HomeTimer(), [this] { program_.tmrHome_Timer(); });
  add_timer(program_.StatusTimer(), [this] { program_.tmrStatus_Timer(); });
  add_timer(program_.RepeatTimer(), [this] { program_.tmrRepeat_Timer(); });

  move(TwipsToPixels(60), TwipsToPixels(345));
  // Refresh uses the buttons, the status list, the band and the program view without null checks,
  // so it can run only after all of them have been built.
  Refresh();
  // Room for the child window with the status band shown.
  resize(sizeHint().expandedTo(TwipsRect(0, 0, 11835, 8310).size()));
}

MainWindow::~MainWindow() {
  // The editor has no parent, so Qt would not delete it with this window as it does the child
  // views.
  delete editor_view_;
  // The callbacks set in AddButton hold raw widget pointers. Program lives longer than the window,
  // so they are cleared before a later property change could reach a deleted button.
  for (int b = 0; b < kMainButtonCount; ++b) program_.Button(static_cast<MainButton>(b)).control.OnPropertyChanged({});
}

// Creates the widget for one button and connects it both ways: presses go to Program, and changes
// to the model's properties come back through MirrorFace. Each MainButton value must pass through
// here once, since Refresh dereferences every entry of buttons_.
void MainWindow::AddButton(MainButton button, QWidget* parent, int left_twips, int top_twips) {
  auto* widget = CreateButton(parent, ButtonCaption(button),
                              button == MainButton::Run ? ButtonLook::WhiteCaption : ButtonLook::Plain);
  // Depends on the parent's object name, so BuildToolbar has to set it before adding its buttons.
  if (parent->objectName() == "toolbar") widget->SetBackColor(kToolbarColor);
  widget->setObjectName(QString("picCmd") + ButtonCaption(button));
  widget->move(TwipsToPixels(left_twips), TwipsToPixels(top_twips));
  widget->OnMouseDown([this, button](auto&, auto&, auto&, auto&) {
    program_.ButtonDown(button);
    AfterInput();
  });
  widget->OnMouseUp([this, button](auto&, auto&, auto&, auto&) {
    program_.ButtonUp(button);
    AfterInput();
  });
  program_.Button(button).control.OnPropertyChanged(
      [widget](std::string_view property) { MirrorFace(*widget, property); });
  buttons_[static_cast<std::size_t>(button)] = widget;
}

QWidget* MainWindow::BuildToolbar(QWidget* parent) {
  auto* toolbar = new QWidget(parent);
  toolbar->setObjectName("toolbar");
  toolbar->setFixedHeight(TwipsToPixels(kToolbarHeightTwips));
  AddButton(MainButton::Parameter, toolbar, 120, 0);
  AddButton(MainButton::Motion, toolbar, 1560, 0);
  AddButton(MainButton::Testing, toolbar, 3120, 0);
  AddButton(MainButton::Exit, toolbar, 10320, 0);
  return toolbar;
}

QWidget* MainWindow::BuildMotionColumn(QWidget* parent) {
  // Band assigns this pointer through its reference parameter, so it is valid from the next line
  // on.
  QWidget* frame1 = nullptr;
  QFrame* cool_bar1 = Band(parent, "Motion", Qt::Vertical, frame1);
  cool_bar1->setObjectName("CoolBar1");
  cool_bar1->setFixedWidth(TwipsToPixels(kMotionColumnWidthTwips));
  frame1->setObjectName("picFrame1");
  AddButton(MainButton::Run, frame1, 120, 360);
  AddButton(MainButton::Stop, frame1, 120, 960);
  AddButton(MainButton::Hold, frame1, 120, 1680);
  AddButton(MainButton::Conti, frame1, 120, 2280);
  AddButton(MainButton::Abort, frame1, 120, 2880);
  AddButton(MainButton::Reset, frame1, 120, 4200);
  return cool_bar1;
}

QWidget* MainWindow::BuildStatusBand(QWidget* parent) {
  auto* bar = new QWidget(parent);
  bar->setObjectName("CoolBar2");
  bar->setFixedHeight(TwipsToPixels(kStatusBandHeightTwips));
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(2, 2, 2, 2);

  QWidget* band1 = nullptr;
  row->addWidget(Band(bar, nullptr, Qt::Horizontal, band1));
  auto* band1_layout = new QHBoxLayout(band1);
  band1_layout->setContentsMargins(0, 0, 0, 0);
  status_list_ = new QListWidget(band1);
  status_list_->setObjectName("lstStatus");
  status_list_->setFont(platform::ui::ToQFont({.name = "Arial", .size = 8.25}));
  status_list_->setFixedSize(TwipsRect(0, 0, 3645, 1110).size());
  band1_layout->addWidget(status_list_);

  QWidget* band2 = nullptr;
  // The position band takes the width that the fixed-size status list leaves over.
  row->addWidget(Band(bar, nullptr, Qt::Horizontal, band2), 1);
  band2->setObjectName("picRead");
  auto* read_row = new QHBoxLayout(band2);
  read_row->setContentsMargins(0, 0, 0, 0);
  // Fills the caller's array with the value labels so that Refresh can reach them later; the axis
  // letters and the group itself are left to their Qt parents.
  const auto frame = [&](const char* title, std::array<QLabel*, kAxes>& values) {
    auto* group = new QGroupBox(title, band2);
    auto* grid = new QGridLayout(group);
    grid->setContentsMargins(6, 2, 6, 2);
    grid->setVerticalSpacing(2);
    for (int axis = 0; axis < kAxes; ++axis) {
      QLabel*& value = values[static_cast<std::size_t>(axis)];
      value = new QLabel("0", group);
      value->setMinimumWidth(70);
      value->setFrameShape(QFrame::Panel);
      value->setFrameShadow(QFrame::Sunken);
      value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
      // Axes go two to a row, each as a letter and a value. Axis 3, for example, lands in row 3 /
      // 2 = 1 with its letter U in column 2 and its value in column 3. The string has letters for
      // four axes, so a larger kAxes would need more of them.
      grid->addWidget(new QLabel(QString("XYZU"[axis]) + " :", group), axis / 2, (axis % 2) * 2);
      grid->addWidget(value, axis / 2, (axis % 2) * 2 + 1);
    }
    return group;
  };
  read_row->addWidget(frame("Command", command_positions_));
  read_row->addWidget(frame("Actual", actual_positions_));
  cool_bar2_ = bar;
  return bar;
}

void MainWindow::AfterInput() { Refresh(); }

// Brings every widget in line with Program and may be called at any time after construction, even
// from a child view's handler. Only the visibility of the buttons is set here, because their looks
// arrive through the property callbacks.
void MainWindow::Refresh() {
  for (int b = 0; b < kMainButtonCount; ++b) {
    buttons_[static_cast<std::size_t>(b)]->setVisible(program_.Button(static_cast<MainButton>(b)).visible);
  }
  cool_bar2_->setVisible(program_.CoolBar2Visible());
  for (int i = 0; i < kAxes; ++i) {
    command_positions_[i]->setText(QString::fromStdString(program_.CommandText()[i]));
    actual_positions_[i]->setText(QString::fromStdString(program_.ActualText()[i]));
  }
  // Input or a tick may have switched a model timer on or off or changed its interval.
  FollowTimers();

  const std::vector<std::string>& rows = program_.StatusRows();
  // Appends only the rows not yet shown: with 3 in the list and 5 in the model, rows 3 and 4 are
  // added. Rows already in the list are taken as unchanged, so the model may only add at the end.
  for (auto row = static_cast<std::size_t>(status_list_->count()); row < rows.size(); ++row) {
    status_list_->addItem(QString::fromStdString(rows[row]));
  }
  // Runs after the append so that the selected row exists. Scrolling only when the selection
  // differs leaves the user's scroll position alone on other refreshes, while a row the user picks
  // is set back to the model's.
  if (status_list_->currentRow() != program_.StatusSelected()) {
    status_list_->setCurrentRow(program_.StatusSelected());
    status_list_->scrollToBottom();
  }

  ParameterForm* form = program_.ParameterIfLoaded();
  const bool show_form = form != nullptr && form->Visible();
  // Covers a form that is unloaded, hidden or replaced by another object. As the old view is
  // dropped first, a replacement gets its new view in the same pass.
  if (parameter_view_ != nullptr && (!show_form || parameter_view_->Form() != form)) {
    // Closed, maybe inside one of its own handlers: it goes once they return.
    parameter_view_->Detach();
    parameter_view_->hide();
    parameter_view_->deleteLater();
    parameter_view_ = nullptr;
  }
  if (show_form && parameter_view_ == nullptr) {
    parameter_view_ = new ParameterWindow(client_, *form, [this] { AfterInput(); });
    // The client area grows to fit the parameter window where needed, and this minimum is not
    // reduced when that window goes.
    client_->setMinimumSize(client_->minimumSize().expandedTo(parameter_view_->size()));
    parameter_view_->show();
  }
  if (parameter_view_ != nullptr) parameter_view_->Refresh();
  FollowMotionWindows();
  program_view_->setVisible(program_.ProgramWindow().shown);
  program_view_->Refresh();

  // The editor: a window of its own, there while its form is.
  EditorForm* editor = program_.EditorIfLoaded();
  // Only the addresses are compared, so the test works even when the view's form has already been
  // destroyed.
  if (editor_view_ != nullptr && editor_view_->Form() != editor) {
    editor_view_->Detach();
    editor_view_->hide();
    editor_view_->deleteLater();
    editor_view_ = nullptr;
  }
  if (editor != nullptr && editor_view_ == nullptr) {
    editor_view_ = new EditorWindow(*editor, [this] { AfterInput(); });
    editor_view_->show();
  }
  if (editor_view_ != nullptr) editor_view_->Refresh();
}

// The motion window's view is there while its form is; the I/O window's
// from its load to the end.
void MainWindow::FollowMotionWindows() {
  MotionForm* motion = program_.MotionIfLoaded();
  if (motion_view_ != nullptr && motion_view_->Form() != motion) {
    motion_view_->Detach();
    motion_view_->hide();
    motion_view_->deleteLater();
    motion_view_ = nullptr;
  }
  if (motion != nullptr && motion_view_ == nullptr) {
    motion_view_ = new MotionWindowView(client_, *motion, [this] { AfterInput(); });
  }
  if (motion_view_ != nullptr) {
    // Being loaded and being shown are separate: a hidden motion window keeps its view as long as
    // its form stays loaded.
    motion_view_->setVisible(program_.MotionWindow().shown);
    motion_view_->Refresh();
  }
  IoStatusForm* io = program_.IoStatusIfLoaded();
  // Made once, on the first refresh that finds the form loaded, and not after the program has
  // ended.
  if (io != nullptr && io_view_ == nullptr && !program_.Ended()) {
    io_view_ = new IoStatusWindow(this, *io, [this] { AfterInput(); });
    io_view_->show();
  }
  if (io_view_ != nullptr) {
    io_view_->Refresh();
    if (program_.Ended()) {
      // Must precede close, because the I/O window ignores close requests until this is called.
      io_view_->AllowClose();
      io_view_->close();
    }
  }
}

// Starts and stops the Qt timers to match the model, and stops all of them once the program has
// ended.
void MainWindow::FollowTimers() {
  for (const auto& [model, timer] : timers_) {
    if (model->enabled && !program_.Ended()) {
      // Starting a running QTimer begins its interval again. Refresh runs after every tick, so
      // without this test a 100 ms timer would never fire beside one that ticks every 50 ms.
      if (!timer->isActive() || timer->interval() != model->interval_ms) timer->start(model->interval_ms);
    } else {
      timer->stop();
    }
  }
}

// Accepts a close only after Program has ended, so that its own ending sequence cannot be
// bypassed.
void MainWindow::closeEvent(QCloseEvent* event) {
  if (program_.Ended()) {
    event->accept();
  } else {
    event->ignore();
  }
}

}  // namespace movanta::views
