#include "frm_drivara2.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QProgressBar>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>

#include "small_windows.h"
#include "drive_capture/plot_controls.h"

namespace drivara2 {
namespace {

// The menu bar: entry name, caption; "" for a separator, a leading ">"
// opens a submenu, "<" closes it.
struct MenuLine {
  const char* name;
  const char* caption;
};
constexpr MenuLine kMenus[] = {
    {">mnuFile", "&File"},
    {"mnuLoadParameters", "&Load parameters from KERV"},
    {"mnuSaveParameters", "&Save parameters to KERV"},
    {"", ""},
    {"mnuFileLoadParam", "L&oad parameters from file"},
    {"mnuFileSaveParam", "S&ave parameters to file"},
    {"", ""},
    {"mnuExit", "&Exit"},
    {"<", ""},
    {">mnuParameter", "&Settings"},
    {">mnuCommon", "&Common"},
    {"mnuParameter_PID", "&PID gains"},
    {"mnuParameter_Pulse", "P&ulse / Stand-alone"},
    {"mnuParameter_InPosition", "&In-Position"},
    {"mnuParameter_ER", "&Tracking error window"},
    {"mnuParameter_SoftLimit", "&Software limits"},
    {"<", ""},
    {">mnuAdvance", "&Advanced"},
    {"mnuParameter_LT", "&Field weakening"},
    {"mnuParameter_Homing", "&Homing"},
    {"mnuParameter_Boot", "&Power on"},
    {"mnuParameter_TKX", "&Error compensation"},
    {"mnuParameter_Coordinate", "&Axis directions"},
    {"mnuParameter_Filter", "F&ilter"},
    {"mnuDemoProgram", "&Demo Program"},
    {"<", ""},
    {"", ""},
    {"mnuWE_Command", "&Save parameters to flash rom"},
    {"<", ""},
    {">mnuMonitor", "&Display"},
    {"mnuMonitor_Status", "&Position and status"},
    {"mnuMonitor_ADCDisplay", "P&osition sensor signals"},
    {"<", ""},
    {">mnuInitialize", "&Initialize"},
    {"mnuInitialize_MotorParameter", "&Motor type"},
    {"mnuInitinalize_Motor_Single", "&Quick initialize"},
    {"mnuInitinalize_Motor", "&Advanced initialize"},
    {"<", ""},
    {">mnuCom", "&Communication"},
    {"mnuCom_Terminal", "&Terminal"},
    {"mnuCom_Setting", "&RS232 setting"},
    {"<", ""},
    {">mnuTool", "&Download"},
    {"<", ""},
    {">mnuToolFunction", "&Tool"},
    {"mnuCirclePlot", "&Lissajous Circle"},
    {"<", ""},
    {"mnuAbout", "&About"},
};

bool IsEnterKey(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

// Entries without an action are hidden.
bool Hidden(const std::string& name) {
  return name == "mnuTool" || name == "mnuToolFunction" || name == "mnuDemoProgram";
}

// The tabs keep their height; the plot takes the rest of the window, at
// least kMinPlotHeight. Thirty value intervals (the finest grid) need about
// 400 pixels for their labels to stand apart, so the window opens tall
// enough for that where the screen allows.
constexpr int kMinPlotHeight = 250;
constexpr int kTabHeight = 300;
constexpr int kGapPixels = 7;  // 100 twips
constexpr int kWindowWidth = 820;
constexpr int kSmallestWindowHeight = 660;
constexpr int kWindowHeight = 820;

QLabel* Label(const char* text, QWidget* parent) { return new QLabel(text, parent); }

}  // namespace

template <class W>
W* FrmDrivara2::Add(const std::string& name, QWidget* parent) {
  auto* w = new W(parent);
  w->setObjectName(QString::fromStdString(name));
  host_.Main().Declare(name);
  controls_[name] = w;
  return w;
}

FrmDrivara2::FrmDrivara2(Drivara2Host& host) : host_(host), input_(host), commits_(host) {
  setObjectName("frmDrivara2");
  setFont(QFont("Arial", 9));
  central_ = new QWidget(this);
  setCentralWidget(central_);
  BuildMenus();
  BuildTabs();

  status_panel_ = new QLabel;
  status_panel_->setObjectName("StatusBar1");
  status_panel_->setMinimumWidth(260);
  statusBar()->addWidget(status_panel_, 1);
  prbDrivara2_ = new QProgressBar;
  prbDrivara2_->setObjectName("prbDrivara2");
  prbDrivara2_->setTextVisible(false);
  prbDrivara2_->setFixedSize(200, 16);
  controls_["prbDrivara2"] = prbDrivara2_;
  statusBar()->addPermanentWidget(prbDrivara2_);
  statusBar()->setSizeGripEnabled(false);

  splash_ = std::make_unique<FrmSplash>();
  status_window_ = std::make_unique<FrmStatusBar>();
  resize(kWindowWidth, kWindowHeight);
  if (const QScreen* s = screen()) {
    const QRect area = s->availableGeometry();
    // Room for the title bar the window manager adds.
    resize(kWindowWidth, std::clamp(area.height() - 40, kSmallestWindowHeight, kWindowHeight));
    move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
  }
  central_->installEventFilter(this);
  TrackOperatorChanges();
  host_.Main().visible = false;
  Sync();
}

FrmDrivara2::~FrmDrivara2() = default;

void FrmDrivara2::BuildMenus() {
  std::vector<QMenu*> open;
  for (const MenuLine& line : kMenus) {
    const std::string name = line.name;
    if (name == "<") {
      open.pop_back();
      continue;
    }
    if (name.empty()) {
      open.back()->addSeparator();
      continue;
    }
    if (name[0] == '>') {
      QMenu* menu = open.empty() ? menuBar()->addMenu(line.caption) : open.back()->addMenu(line.caption);
      menu->setObjectName(QString::fromStdString(name.substr(1)));
      menus_[name.substr(1)] = menu->menuAction();
      menu->menuAction()->setVisible(!Hidden(name.substr(1)));
      open.push_back(menu);
      continue;
    }
    QAction* action = open.empty() ? menuBar()->addAction(line.caption) : open.back()->addAction(line.caption);
    action->setObjectName(QString::fromStdString(name));
    action->setVisible(!Hidden(name));
    host_.Main().Declare(name);
    menus_[name] = action;
    connect(action, &QAction::triggered, this, [this, name] { MenuChosen(name); });
  }
}

void FrmDrivara2::BuildTabs() {
  picMain_ = Add<platform::ui::PictureBox>("picMain", central_);
  // The window-frame colour: dark, as on the desktops the layout was made
  // for, whatever this style's shadow role holds.
  QPalette palette = picMain_->palette();
  palette.setColor(QPalette::Shadow, Qt::black);
  picMain_->setPalette(palette);
  picMain_->SetBackColor(platform::ui::kWindowFrame);
  picMain_->Clear();
  // The read-out: hidden until a cursor is held.
  picMain_->Label("labDataDisplay").visible = false;
  // A press on the plot ends the entry of the box that had the focus (its
  // commit runs) before the cursor, which waits for that, takes the press.
  picMain_->setFocusPolicy(Qt::ClickFocus);

  sstabMain_ = Add<QTabWidget>("sstabMain", central_);
  sstabMain_->addTab(BuildMotionTab(), "Setup Motion");
  sstabMain_->addTab(BuildCaptureTab(), "Setup Capturing");
  sstabMain_->addTab(BuildGraphTab(), "Setup Graph");
  sstabMain_->addTab(BuildGainTab(), "Pos. Gains");
  freMoveDirection_ = BuildMoveDirection();
}

QWidget* FrmDrivara2::BuildMotionTab() {
  auto* page = new QWidget;
  auto* row = new QHBoxLayout(page);

  auto* motion = Add<QGroupBox>("freHomeSetting", page);
  motion->setTitle("Motion");
  auto* grid = new QGridLayout(motion);
  auto* step = Add<QRadioButton>("optMotion_Step", motion);
  step->setText("Step Move");
  auto* relative = Add<QRadioButton>("optMotion_PR", motion);
  relative->setText("Relative");
  auto* absolute = Add<QRadioButton>("optMotion_PA", motion);
  absolute->setText("Absolute");
  // The mode follows a mouse release only (keyboard changes leave it).
  for (QWidget* option : {static_cast<QWidget*>(step), static_cast<QWidget*>(relative),
                          static_cast<QWidget*>(absolute)})
    option->installEventFilter(this);
  grid->addWidget(step, 0, 0);
  grid->addWidget(relative, 0, 1);
  grid->addWidget(absolute, 0, 2);
  const auto distance = [&](int r, const char* title, const char* box, const char* unit) {
    auto* t = Add<QLabel>(title == std::string("Distance X") ? "labTitle_X" : "labTitle_Y", motion);
    t->setText(title);
    auto* b = Add<QLineEdit>(box, motion);
    b->setText("0");
    b->setMaximumWidth(120);
    b->installEventFilter(this);  // focus loss rewrites the distance
    auto* u = Add<QLabel>(unit, motion);
    u->setText("(um)");
    grid->addWidget(t, r, 0);
    grid->addWidget(b, r, 1);
    grid->addWidget(u, r, 2);
  };
  distance(1, "Distance X", "txtDistance_X", "labX_Tani");
  distance(2, "Distance Y", "txtDistance_Y", "labY_Tani");
  const auto feed = [&](int r, const char* title, const char* box, const char* unit) {
    grid->addWidget(Label(title, motion), r, 0);
    auto* b = Add<QLineEdit>(box, motion);
    b->setText("0");
    b->setMaximumWidth(120);
    b->installEventFilter(this);
    grid->addWidget(b, r, 1);
    grid->addWidget(Label(unit, motion), r, 2);
  };
  feed(3, "Velocity", "txtFA_P1", "(mm/s)");
  feed(4, "Acceleration", "txtFA_P2", "(m/s^2)");
  auto* home = Add<QPushButton>("cmdGoHome", motion);
  home->setText("Homing");
  home->setMaximumWidth(200);
  grid->addWidget(home, 5, 0, 1, 2);
  grid->setColumnStretch(3, 1);
  row->addWidget(motion, 3);

  auto* servo = new QGroupBox("Servo", page);
  auto* servo_layout = new QVBoxLayout(servo);
  const auto check = [&](const char* name, const char* caption) {
    auto* c = Add<QCheckBox>(name, servo);
    c->setText(caption);
    servo_layout->addWidget(c);
  };
  check("chkSVON", "SVON");
  check("chkMotorFree", "No current");
  check("chkOpenLoop", "Open loop");
  servo_layout->addStretch();
  row->addWidget(servo, 1);
  return page;
}

QWidget* FrmDrivara2::BuildCaptureTab() {
  auto* page = new QWidget;
  auto* grid = new QGridLayout(page);
  const char* colours[] = {"#ff0000", "#00ff00", "#ffff00"};
  for (int k = 1; k <= 3; ++k) {
    grid->addWidget(Label(("Channel " + std::to_string(k)).c_str(), page), k - 1, 0);
    auto* list = Add<QComboBox>("NSDataCombo" + std::to_string(k), page);
    list->setStyleSheet(QString("QComboBox { background: %1; color: black; }").arg(colours[k - 1]));
    list->setMinimumWidth(240);
    if (k == 1) list->installEventFilter(this);  // channel 1 keeps a signal
    grid->addWidget(list, k - 1, 1);
  }
  grid->addWidget(Label("Total Data Number", page), 0, 2);
  auto* total = Add<QLineEdit>("txtTotalDataNumber", page);
  total->installEventFilter(this);  // focus loss normalises the number
  grid->addWidget(total, 0, 3);
  grid->addWidget(Label("Sampling Time", page), 1, 2);
  grid->addWidget(Add<QLineEdit>("txtSamplingTime", page), 1, 3);
  grid->addWidget(Label("(sec)", page), 1, 4);
  auto* buttons = new QHBoxLayout;
  for (const auto& [name, caption] : {std::pair{"cmdNSSetup", "Confirm"}, {"cmdCB", "Receive"}, {"cmdPlot", "Plot"}}) {
    auto* b = Add<QPushButton>(name, page);
    b->setText(caption);
    buttons->addWidget(b);
  }
  grid->addLayout(buttons, 2, 2, 1, 3);
  grid->setColumnStretch(5, 1);
  grid->setRowStretch(3, 1);
  return page;
}

QWidget* FrmDrivara2::BuildGraphTab() {
  auto* page = new QWidget;
  auto* row = new QHBoxLayout(page);
  auto* channels = new QGridLayout;
  channels->addWidget(Label("Ratio", page), 0, 1);
  channels->addWidget(Label("Offset", page), 0, 2);
  const char* titles[] = {"labTitle_Red", "labTitle_Green", "labTitle_Yellow"};
  const char* colours[] = {"#ff0000", "#00ff00", "#ffff00"};
  for (int k = 1; k <= 3; ++k) {
    const std::string n = std::to_string(k);
    auto* title = Add<QLabel>(titles[k - 1], page);
    title->setText(("Data " + n).c_str());
    title->setStyleSheet(QString("background: %1; color: black; padding: 1px 6px;").arg(colours[k - 1]));
    channels->addWidget(title, k, 0);
    const auto cell = [&](auto* widget, const char* text, int column) {
      widget->setText(text);
      channels->addWidget(widget, k, column);
    };
    for (const auto& [prefix, text, column] : {std::tuple{"txtMul_Data", "1", 1}, {"txtOff_Data", "0", 2}}) {
      auto* box = Add<QLineEdit>(prefix + n, page);
      box->installEventFilter(this);  // focus, Enter and leaving commit the entry
      cell(box, text, column);
    }
    cell(Add<QCheckBox>("chkDifference_Data" + n, page), "Differentiate", 3);
    cell(Add<QPushButton>("cmdOffsetChange_Data" + n, page), "Offset", 4);
  }
  channels->setRowStretch(4, 1);
  row->addLayout(channels, 3);

  auto* coordinates = new QGroupBox("Graphic Coordinate", page);
  auto* grid = new QGridLayout(coordinates);
  grid->addWidget(Label("Min", coordinates), 0, 1);
  grid->addWidget(Label("Max", coordinates), 0, 2);
  grid->addWidget(Label("Time", coordinates), 1, 0);
  grid->addWidget(Label("Y", coordinates), 2, 0);
  for (const auto& [name, r, c] : {std::tuple{"TMin", 1, 1}, {"TMax", 1, 2}, {"YMin", 2, 1}, {"YMax", 2, 2}}) {
    auto* box = Add<QLineEdit>(name, coordinates);
    box->setText("0");
    box->setMaximumWidth(80);
    box->installEventFilter(this);
    grid->addWidget(box, r, c);
  }
  auto* grid_x = Add<QCheckBox>("chkGrid_X", coordinates);
  grid_x->setText("X Grid");
  auto* grid_y = Add<QCheckBox>("chkGrid_Y", coordinates);
  grid_y->setText("Y Grid");
  grid->addWidget(grid_x, 3, 1);
  grid->addWidget(grid_y, 3, 2);
  grid->setRowStretch(4, 1);
  row->addWidget(coordinates, 2);

  auto* buttons = new QVBoxLayout;
  for (const auto& [name, caption] :
       {std::pair{"cmdFocus", "Focus"}, {"cmdSave", "Save Graphic Data"}, {"cmdLissajous", "Lissajous"}}) {
    auto* b = Add<QPushButton>(name, page);
    b->setText(caption);
    buttons->addWidget(b);
  }
  buttons->addStretch();
  row->addLayout(buttons);
  return page;
}

QWidget* FrmDrivara2::BuildGainTab() {
  auto* page = new QWidget;
  auto* grid = new QGridLayout(page);
  grid->addWidget(Label("P", page), 0, 1, Qt::AlignCenter);
  grid->addWidget(Label("I", page), 0, 2, Qt::AlignCenter);
  grid->addWidget(Label("D", page), 0, 3, Qt::AlignCenter);
  const char* rows[] = {"X Axis", "Y Axis", "Rotary Axis"};
  for (int r = 0; r < 3; ++r) grid->addWidget(Label(rows[r], page), r + 1, 0);
  for (int axis = 1; axis <= 3; ++axis) {
    for (int element = 1; element <= 3; ++element) {
      auto* box = Add<QLineEdit>(kGainBoxes[axis - 1][element - 1], page);
      box->setText("1");
      box->setMaximumWidth(110);
      box->installEventFilter(this);
      grid->addWidget(box, axis, element);
    }
  }
  grid->setColumnStretch(4, 1);
  grid->setRowStretch(4, 1);
  return page;
}

QGroupBox* FrmDrivara2::BuildMoveDirection() {
  auto* frame = Add<QGroupBox>("freMoveDirection", central_);
  frame->setTitle("Move Direction");
  auto* row = new QHBoxLayout(frame);
  row->addStretch();
  for (const auto& [name, arrow] : {std::pair{"cmdMove_Left", "\u2190"}, {"cmdMove_UP", "\u2191"},
                                    {"cmdMove_Down", "\u2193"}, {"cmdMove_Right", "\u2192"}}) {
    auto* b = Add<QPushButton>(name, frame);
    b->setText(QString::fromUtf8(arrow));
    b->setFixedSize(52, 30);
    b->setFont(QFont("Arial", 13, QFont::Bold));
    row->addWidget(b);
  }
  row->addStretch();
  frame->setFixedHeight(64);
  return frame;
}

void FrmDrivara2::LayOut() {
  const int w = central_->width();
  const int h = central_->height();
  const int fre_h = freMoveDirection_->height();
  const int plot_h = std::max(kMinPlotHeight, h - kTabHeight - fre_h - kGapPixels);
  const QSize plot_before = picMain_->size();
  picMain_->setGeometry(0, 0, w, plot_h);
  freMoveDirection_->setGeometry(0, h - fre_h, w, fre_h);
  sstabMain_->setGeometry(0, plot_h, w, std::max(0, h - plot_h - fre_h - kGapPixels));
  // The plot is drawn for the size of its box, and the cursor maps the mouse
  // through that size: a new size needs a new drawing.
  if (picMain_->size() != plot_before) RunHandler("picMain.Resize");
}

bool FrmDrivara2::eventFilter(QObject* watched, QEvent* event) {
  if (watched == central_ && event->type() == QEvent::Resize) LayOut();
  const QEvent::Type type = event->type();
  // A tab click moves the focus off the page it leaves before the page shown
  // and its header agree. What leaving a box or entering a list runs (a write
  // to the drive, a refresh of the window) waits until the new page is shown.
  if ((type == QEvent::FocusIn || type == QEvent::FocusOut) && PageChanging()) {
    if (focus_after_page_change_.empty()) QTimer::singleShot(0, this, [this] { FocusAfterPageChange(); });
    focus_after_page_change_.push_back({watched, type, static_cast<QFocusEvent*>(event)->reason()});
    return QMainWindow::eventFilter(watched, event);
  }
  // Keys never reach a control the operator cannot see.
  if ((type == QEvent::KeyPress || type == QEvent::KeyRelease) && watched->isWidgetType() &&
      !static_cast<QWidget*>(watched)->isVisible())
    return true;
  // A key let go in a control acts only when the control took its press (a
  // key a control leaves passes on to its parents: those are no control).
  const bool control = Control(watched->objectName().toStdString()) == watched;
  if (control && !key_presses_.Owns(watched, *event)) return true;
  if (control && type == QEvent::FocusOut) key_presses_.Left(watched);
  const std::string name = watched->objectName().toStdString();
  // The focus going to the window's own menus or popups, to another window,
  // or away while the window is disabled comes back to the box: nothing has
  // been left, and the box's coming back is no new arrival.
  bool focus_lost = false;
  if (event->type() == QEvent::FocusOut) {
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    const bool parks = reason == Qt::PopupFocusReason || reason == Qt::MenuBarFocusReason ||
                       reason == Qt::ActiveWindowFocusReason || host_.Busy();
    if (parks) {
      parked_focus_ = name;
    } else {
      focus_lost = true;
      parked_focus_.clear();
    }
  }
  if (event->type() == QEvent::FocusIn) {
    if (parked_focus_ == name)
      parked_focus_.clear();
    else
      commits_.GotFocus(name);
  }
  const bool enter = event->type() == QEvent::KeyRelease && IsEnterKey(static_cast<QKeyEvent*>(event)->key());
  // Posted: a press that took the focus from the box is delivered whole, and
  // its button acts after the commit.
  if ((focus_lost || enter) && MainBoxCommits::IsEntryBox(name)) BoxEntry(name, focus_lost);
  if (focus_lost && (name.rfind("txtDistance_", 0) == 0 || name == "txtTotalDataNumber") && !host_.Busy())
    posted_.Post([this, name] {
      if (!host_.Busy()) RunHandler(name);
    });
  if (PlotControls::IsPlotBox(name)) PlotBoxEvent(name, event);
  // The list's own drop-down takes the focus for a moment: not a focus change.
  if (name == "NSDataCombo1" && !host_.Busy() &&
      (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) &&
      static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
    RunHandler(event->type() == QEvent::FocusIn ? "NSDataCombo1.GotFocus" : "NSDataCombo1.LostFocus");
  if (event->type() == QEvent::MouseButtonRelease && name.rfind("optMotion_", 0) == 0) {
    // After the button has taken the release and changed its selection.
    posted_.Post([this, name] { RunHandler(name); });
  }
  return QMainWindow::eventFilter(watched, event);
}

void FrmDrivara2::PlotBoxEvent(const std::string& name, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type != QEvent::FocusIn && type != QEvent::FocusOut && type != QEvent::KeyRelease) return;
  // A message box, a drop-down or the window's own disabling moves the focus
  // without the operator leaving the box: no commit then, and the focus
  // coming back is no new entry.
  if (host_.Busy() || !isEnabled()) return;
  if (type != QEvent::KeyRelease) {
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    if (reason == Qt::PopupFocusReason) return;
    // The window losing its activation (a message box) leaves the box
    // unfinished; a box that the activation brings the focus to is entered.
    if (type == QEvent::FocusOut && reason == Qt::ActiveWindowFocusReason) return;
  }
  if (auto* box = qobject_cast<QLineEdit*>(Control(name))) host_.Main()[name].text = box->text().toStdString();
  if (type == QEvent::FocusIn) {
    if (name == plot_box_with_focus_) return;
    plot_box_with_focus_ = name;
    RunHandler(name + ".GotFocus");
  } else if (type == QEvent::FocusOut) {
    if (restoring_focus_) return;
    if (plot_box_with_focus_ == name) plot_box_with_focus_.clear();
    RunHandler(name + ".LostFocus");
  } else {
    const int key = static_cast<QKeyEvent*>(event)->key();
    last_key_code_ = IsEnterKey(key) ? 13 : key;
    RunHandler(name + ".KeyUp");
  }
}

void FrmDrivara2::BoxEntry(const std::string& name, bool focus_lost) {
  if (host_.Busy()) return;  // focus leaves the box while the window is disabled
  auto* box = qobject_cast<QLineEdit*>(Control(name));
  if (!box) return;
  const std::string text = box->text().toStdString();
  host_.Main()[name].text = text;
  if (focus_lost && !commits_.FocusLossCommits(name, text)) {
    host_.Main()[name].text = commits_.TextOnLeaving(name, text);
    Sync();
    return;
  }
  // Posted: a press that took the focus from the box is delivered whole, and
  // its button acts after the commit. The entry is the one made when leaving.
  posted_.Post([this, name, text] { CommitBox(name, text); });
}

void FrmDrivara2::CommitBox(const std::string& name, const std::string& text) {
  if (host_.Busy()) return;
  host_.Main()[name].text = text;
  if (name == "txtFA_P1" || name == "txtFA_P2") {
    if (host_.ParametersLoaded != kTrue) return;
    host_.SetMainEnabled(false);
    input_.FA_Input_Process(text, name == "txtFA_P1" ? 1 : 2);
    commits_.Committed(name);
    host_.SetMainEnabled(true);
    return;
  }
  for (std::int16_t axis = 1; axis <= 3; ++axis) {
    for (std::int16_t element = 1; element <= 3; ++element) {
      if (name != kGainBoxes[axis - 1][element - 1]) continue;
      host_.SetMainEnabled(false);
      input_.Gain_Input_Process(text, axis, element);
      commits_.Committed(name);
      host_.SetMainEnabled(true);
    }
  }
}

void FrmDrivara2::MenuChosen(const std::string& name) {
  // A shortcut still reaches its entry while an exchange waits: nothing then,
  // nor later.
  if (host_.Busy() || !host_.Main().enabled) return;
  // What the entry does (most talk to the drive) runs after the release or
  // key that chose it, behind the box commit the choice caused.
  posted_.PostOnce(name, [this, name] { OnMenu(name); });
}

void FrmDrivara2::OnMenu(const std::string& name) {
  // A shortcut still reaches its entry while an exchange waits: nothing then.
  if (host_.Busy() || !host_.Main().enabled) return;
  if (name == "mnuLoadParameters") host_.mnuLoadParameters_Click();
  else if (name == "mnuSaveParameters") host_.mnuSaveParameters_Click();
  else if (name == "mnuFileLoadParam") host_.mnuFileLoadParam_Click();
  else if (name == "mnuFileSaveParam") host_.mnuFileSaveParam_Click();
  else if (name == "mnuWE_Command") host_.mnuWE_Command_Click();
  else if (name == "mnuExit") close();
  else if (name == "mnuAbout") mnuAbout_Click();
  else if (name == "mnuCom_Setting") mnuCom_Setting_Click();
  else if (name == "mnuInitinalize_Motor") host_.mnuInitinalize_Motor_Click();
  else if (name == "mnuCirclePlot") return;
  else host_.OpenRegisteredWindow(name);
}

void FrmDrivara2::mnuAbout_Click() {
  FrmAbout about(this);
  about.exec();
}

void FrmDrivara2::mnuCom_Setting_Click() {
  if (!rs232_) {
    rs232_ = std::make_unique<FrmRS232Settings>(rs232_model_, this);
    rs232_->on_ok = [this] {
      const bool unload = host_.Rs232Settings_OK(rs232_model_);
      Sync();
      return unload;
    };
  }
  if (!rs232_model_.loaded) {
    rs232_model_.LoadRS232Settings(host_.link().MSComm1());
    rs232_->ShowChoices();
  }
  rs232_model_.visible = true;
  rs232_->exec();
  if (!rs232_model_.loaded) rs232_.reset();  // OK unloads; Cancel only hid it
}

QWidget* FrmDrivara2::Control(const std::string& name) const {
  const auto it = controls_.find(name);
  return it == controls_.end() ? nullptr : it->second;
}

QAction* FrmDrivara2::Menu(const std::string& name) const {
  const auto it = menus_.find(name);
  return it == menus_.end() ? nullptr : it->second;
}

void FrmDrivara2::SyncForm(const FormState& form) {
  for (const auto& [name, widget] : controls_) {
    const FormControl* c = form.Find(name);
    if (!c) continue;
    widget->setEnabled(c->enabled);
    // Controls a routine shows and hides (the motion panel's Y distance).
    if (name == "labTitle_Y" || name == "txtDistance_Y" || name == "labY_Tani") widget->setVisible(c->visible);
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
      if (edit->text().toStdString() != c->text && !(edit->hasFocus() && c->text.empty()))
        edit->setText(QString::fromStdString(c->text));
    } else if (auto* label = qobject_cast<QLabel*>(widget)) {
      if (!c->text.empty()) label->setText(QString::fromStdString(c->text));
    } else if (auto* box = qobject_cast<QCheckBox*>(widget)) {
      box->setChecked(c->value != 0);
    } else if (auto* option = qobject_cast<QRadioButton*>(widget)) {
      if (c->value != 0) option->setChecked(true);
    } else if (auto* list = qobject_cast<QComboBox*>(widget)) {
      if (static_cast<int>(c->items.size()) != list->count()) {
        list->clear();
        for (const std::string& item : c->items) list->addItem(QString::fromStdString(item));
      }
      list->setCurrentIndex(c->list_index);
    } else if (auto* bar = qobject_cast<QProgressBar*>(widget)) {
      // Equal bounds would make the bar's busy animation: nothing to count
      // (a capture of no values) shows an empty bar.
      bar->setMaximum(std::max(c->max, 1));
      bar->setValue(std::clamp(c->value, 0, std::max(c->max, 0)));
    } else if (auto* tabs = qobject_cast<QTabWidget*>(widget)) {
      // Only a page the program chose: the operator's choice is the stored
      // one once shown, and a refresh while it is being shown must not turn
      // the tab bar back.
      if (c->value != tab_shown_) tabs->setCurrentIndex(c->value);
    }
  }
  for (const auto& [name, action] : menus_) {
    if (const FormControl* c = form.Find(name)) action->setEnabled(c->enabled);
  }
  if (const FormControl* panel = form.Find("StatusBar1")) status_panel_->setText(QString::fromStdString(panel->text));
}

void FrmDrivara2::Sync() {
  FormState& main = host_.Main();
  setWindowTitle(QString::fromStdString(main.caption));
  SyncForm(main);
  // Disabling the window takes the focus from its box without the operator
  // leaving it: the box gets it back when the exchange is over, so the focus
  // loss that follows is the operator's own.
  if (!main.enabled && isEnabled()) {
    QWidget* focus = QApplication::focusWidget();
    if (focus && isAncestorOf(focus)) focus_before_disable_ = focus;
  }
  setEnabled(main.enabled);
  if (main.enabled && focus_before_disable_) {
    QPointer<QWidget> focus = focus_before_disable_;
    focus_before_disable_ = nullptr;
    if (focus->isEnabled() && focus->isVisible()) {
      restoring_focus_ = true;
      focus->setFocus();
      restoring_focus_ = false;
    }
  }
  splash_->Sync(host_.Form("frmSplash"));
  status_window_->Sync(host_.Form("frmStatusBar"));
}

void FrmDrivara2::TrackOperatorChanges() {
  for (const auto& [name, widget] : controls_) {
    const std::string n = name;
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
      connect(edit, &QLineEdit::textEdited, this, [this, n](const QString& t) { host_.Main()[n].text = t.toStdString(); });
    } else if (auto* box = qobject_cast<QCheckBox*>(widget)) {
      // clicked: a mouse release or a keyboard toggle; both run the handler, so
      // a box never shows a state the drive was not asked for.
      connect(box, &QCheckBox::clicked, this, [this, n](bool on) { ControlActed(n, on); });
    } else if (auto* button = qobject_cast<QPushButton*>(widget)) {
      connect(button, &QPushButton::clicked, this, [this, n] { ControlActed(n); });
    } else if (auto* option = qobject_cast<QRadioButton*>(widget)) {
      connect(option, &QRadioButton::clicked, this, [this, n] {
        for (const char* o : {"optMotion_Step", "optMotion_PR", "optMotion_PA"}) host_.Main()[o].value = 0;
        host_.Main()[n].value = 1;
      });
    } else if (auto* list = qobject_cast<QComboBox*>(widget)) {
      connect(list, &QComboBox::activated, this, [this, n](int i) { host_.Main()[n].list_index = i; });
    } else if (auto* tabs = qobject_cast<QTabWidget*>(widget)) {
      connect(tabs, &QTabWidget::currentChanged, this, [this, n](int i) {
        tab_shown_ = i;
        host_.Main()[n].value = i;
      });
    }
  }
}

bool FrmDrivara2::PageChanging() const { return sstabMain_->currentIndex() != tab_shown_; }

void FrmDrivara2::FocusAfterPageChange() {
  // One after the other, in the order they came: a write to the drive that
  // leaving the old page's box runs is over before the new page's control
  // is entered.
  std::vector<DeferredFocus> pending;
  pending.swap(focus_after_page_change_);
  for (const DeferredFocus& focus : pending) {
    QFocusEvent later(focus.type, focus.reason);
    if (focus.target) eventFilter(focus.target, &later);
  }
}

void FrmDrivara2::RunHandler(const std::string& name) {
  const auto it = handlers_.find(name);
  if (it != handlers_.end() && it->second) it->second();
  Sync();  // the box shows the state the handler left
}

namespace {

// A jog arrow pressed twice moves twice, one move after the other; a check
// box clicked twice asks for each state in turn. Any other button stands for
// one request however often it was pressed before its handler ran.
bool ActsOncePerPress(const std::string& name) { return name.rfind("cmdMove_", 0) == 0; }

}  // namespace

void FrmDrivara2::ControlActed(const std::string& name, std::optional<bool> checked) {
  // A press on a greyed window never acts, then or later.
  if (host_.Busy() || !isEnabled()) {
    Sync();
    return;
  }
  // The handler talks to the drive: it runs after the click or key has been
  // delivered whole, behind the box commits its press caused.
  auto step = [this, name, checked] {
    QWidget* control = Control(name);
    // What ran before it (a commit the drive refused, a lost line) greyed
    // the control: the press no longer stands.
    if (host_.Busy() || !control || !control->isEnabled()) {
      Sync();
      return;
    }
    if (checked) host_.Main()[name].value = *checked ? 1 : 0;
    RunHandler(name);
  };
  if (checked || ActsOncePerPress(name))
    posted_.Post(std::move(step));
  else
    posted_.PostOnce(name, std::move(step));
}

void FrmDrivara2::showEvent(QShowEvent* event) {
  host_.Main().visible = true;
  QMainWindow::showEvent(event);
}

void FrmDrivara2::closeEvent(QCloseEvent* event) {
  if (closing_) {
    event->accept();
    return;
  }
  if (host_.Form_Unload()) {
    event->ignore();
    return;
  }
  closing_ = true;
  host_.Main().visible = false;
  event->accept();
  // The program ends with its main window: every other window of it (the
  // modeless position and status monitor) goes too, without its own
  // questions, so the last window closed is this one.
  for (QWidget* top : QApplication::topLevelWidgets())
    if (top != this && top->isVisible()) top->hide();
}

}  // namespace drivara2
