/*
 * Builds the terminal program's main window and ties its widgets to the core, the LPT download,
 * the stepper test bar and the graph commands. The constructor makes and connects everything;
 * Start() must follow to start the core and apply its settings to the widgets. Commands change the
 * settings or start work and then call UpdateCommands, which works out enabled states and check
 * marks afresh from the current state. An LPT download advances step by step on a timer and shows
 * its progress through its own view. A close asked for during work is remembered, and
 * UpdateCommands carries it out once the work has ended.
 */
#include "comtera_ui/main_frame.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMenuBar>
#include <QSettings>
#include <QStatusBar>
#include <QToolBar>

#include "comtera/sys_state_archive.h"
#include "comtera/terminal_font.h"
#include "comtera/ui/graph/graph_commands.h"
#include "comtera_ui/settings_dialogs.h"
#include "comtera_ui/small_windows.h"
#include "comtera_ui/terminal_pane.h"
#include "comtera_ui/test_bar_view.h"
#include "comtera_ui/toolbar_icons.h"
#include "platform/ui/file_dialog_service.h"
#include "platform/ui/font_dialog_service.h"
#include "platform/ui/message_service.h"

namespace comtera_ui {
namespace {

using comtera::TransferMode;

// The bytes are read as UTF-8.
QString Q(const std::string& s) { return QString::fromStdString(s); }

// Collects what the core needs from the frame. `view` is a plain pointer, so the frame has to
// outlive the core that gets it.
comtera::CoreSetup CoreSetupOf(const FrameSetup& s, comtera::FrameView* view, std::function<void()> wake,
                               std::function<void()> decode_block) {
  comtera::CoreSetup c;
  c.messages = s.messages;
  c.view = view;
  c.settings_file = s.settings_file;
  c.timings = s.timings;
  c.wake_window = std::move(wake);
  c.decode_block = std::move(decode_block);
  return c;
}

}  // namespace

// Members are initialised in the header's order, with setup_ first because the others read it. The
// message service is dereferenced here and must not be null. The wake-up and history callbacks use
// core_, which is still null at this point, so neither may run before the body has made it.
MainFrame::MainFrame(FrameSetup setup)
    : setup_(std::move(setup)),
      wake_([this] { core_->Calls().Drain(); }),
      lpt_access_(setup_.lpt_port, setup_.lpt_path, *setup_.messages),
      lpt_download_(lpt_access_, *setup_.messages, lpt_view_,
                    [this](const std::string& line) { core_->Frame().AddHistoryLine(line); }),
      test_bar_(lpt_access_) {
  setObjectName("MainFrame");
  setWindowIcon(ProgramIcon());
  if (!setup_.lpt_error.empty()) lpt_access_.SetNoDeviceReason("no parallel-port driver (" + setup_.lpt_error + ")");
  // From a worker: the window thread serves the call from its event loop.
  core_ = std::make_unique<comtera::ComteraCore>(
      CoreSetupOf(setup_, this, [this] { wake_.Wake(); }, [this, decode = block_decoder_.Hook()] {
        // Decoding goes first, since UpdateCommands asks the graph commands what the curves now
        // allow.
        decode();
        UpdateCommands();  // F8 and Ctrl+E as soon as the curves are there
      }));
  // The graph data needs the core's block and settings, while the core needs a decoder when it is
  // made. The slot breaks the circle: the core already holds its hook, and the target is attached
  // here once both exist.
  graph_data_ = std::make_unique<comtera::GraphData>(core_->Frame().Block(), core_->Settings());
  block_decoder_.Attach(graph_data_.get());
  graph_commands_ = std::make_unique<comtera::ui::GraphCommands>(
      *graph_data_, comtera::ui::GraphUiServices{setup_.messages, setup_.files, setup_.fonts, setup_.colours}, this);
  // An explicit recent file wins; otherwise it is "Recent.ini" in the folder of the settings file,
  // given or default. For example, settings in /a/b/x.ini give /a/b/Recent.ini.
  recent_file_ = !setup_.recent_file.empty()
                     ? setup_.recent_file
                     : (setup_.settings_file.empty() ? comtera::DefaultSysStateFile() : setup_.settings_file)
                               .parent_path() / "Recent.ini";

  pane_ = new TerminalPane;
  pane_->on_typed = [this](char32_t ch) { core_->TypeCharacter(ch); };
  pane_->on_f12 = [this] { core_->PressF12(); };
  setCentralWidget(pane_);

  // Comes before the bars, because their signals lead to UpdateCommands, which dereferences the
  // actions and the toolbar made here.
  BuildMenusAndToolbar();
  BuildStatusBar();
  setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowNestedDocks);

  test_bar_view_ = new TestBarView(test_bar_, *setup_.messages, this);
  test_bar_view_->enable_main_window = [this](bool on) { EnableFrameNow(on); };
  test_bar_view_->run_changed = [this] { UpdateCommands(); };
  addDockWidget(Qt::LeftDockWidgetArea, test_bar_view_);
  // Hidden before visibilityChanged is connected, so this hide does not reach UpdateCommands.
  test_bar_view_->hide();
  connect(test_bar_view_, &QDockWidget::visibilityChanged, this, [this] { UpdateCommands(); });

  history_ = new HistoryBar(this);
  // Closing the bar by its own box has to record the setting as ToggleHistory does, or the bar
  // would come back at the next start.
  history_->on_closed = [this] {
    core_->Settings().history_bar_shown = 0;
    UpdateCommands();
  };
  addDockWidget(Qt::BottomDockWidgetArea, history_);
  resizeDocks({history_}, {120}, Qt::Vertical);

  // Made without a parent: disabling the frame would disable a child window too, and Cancel must
  // stay usable while work runs.
  progress_ = std::make_unique<ProgressWindow>();
  progress_->setWindowIcon(ProgramIcon());
  // One window serves both kinds of work, so Cancel goes to the LPT download if that is running
  // and to the core otherwise.
  progress_->on_cancel = [this] {
    if (lpt_download_.Running()) lpt_download_.Cancel();
    else core_->Cancel();
  };

  // A zero interval fires once per pass of the event loop, which keeps the window responsive
  // between the download's steps.
  lpt_timer_.setInterval(0);
  connect(&lpt_timer_, &QTimer::timeout, this, [this] { LptStep(); });
  // State can also change without a command or notification, so the commands are looked at again
  // four times a second.
  update_timer_.setInterval(250);
  connect(&update_timer_, &QTimer::timeout, this, [this] { UpdateCommands(); });

  QSettings recent(Q(recent_file_.string()), QSettings::IniFormat);
  std::vector<std::string> files;
  // The keys count from 1, as SaveRecentFiles writes them. Missing or empty ones are skipped, so
  // File1 and File3 alone give a list of two.
  for (int i = 1; i <= static_cast<int>(comtera::RecentFileList::kMaxFiles); ++i) {
    const QString f = recent.value(QString("Recent File List/File%1").arg(i)).toString();
    if (!f.isEmpty()) files.push_back(f.toStdString());
  }
  recent_ = comtera::RecentFileList(files);
  UpdateRecentMenu();
}

MainFrame::~MainFrame() {
  // The bars go with the window's base class, after this object's members.
  disconnect(test_bar_view_, nullptr, this, nullptr);
  // The callbacks capture this frame, and the bars outlive its members. They are therefore stopped
  // and cut off while the members still exist.
  test_bar_view_->Stop();
  test_bar_view_->enable_main_window = nullptr;
  test_bar_view_->run_changed = nullptr;
  history_->on_closed = nullptr;
  lpt_timer_.stop();
  update_timer_.stop();
  // The core stops while the widgets and the decoder's target are still there to be used.
  core_->Exit();
  // graph_data_ is declared after core_ and so is destroyed before it. Detaching keeps the slot
  // from pointing at a dead object in between.
  block_decoder_.Attach(nullptr);
}

void MainFrame::Start() {
  // Has to come first: everything below reads the settings that the core has by then.
  core_->Start();
  auto& s = core_->Settings();
  lpt_access_.SetPorts(s.lpt);
  statusBar()->setVisible(s.status_bar_shown != 0);
  history_->setVisible(s.history_bar_shown != 0);
  SetTitle(s.selected_name);
  ApplyTerminalFont();
  FocusTerminal();
  update_timer_.start();
  UpdateCommands();
}

// --- Menus, toolbar, status bar.

QAction* MainFrame::AddCommand(QMenu* menu, Command id, const QString& text, const QString& prompt,
                               std::function<void()> handler) {
  auto* a = new QAction(text, this);
  // The prompt holds two texts split by a line break: "Quit the application\nExit" gives the
  // status tip "Quit the application" and the tooltip "Exit". Without a break the whole prompt is
  // the status tip and the menu text serves as tooltip.
  const int cut = prompt.indexOf('\n');
  a->setStatusTip(cut < 0 ? prompt : prompt.left(cut));
  a->setToolTip(cut < 0 ? text : prompt.mid(cut + 1));
  connect(a, &QAction::triggered, this, [handler = std::move(handler)] { handler(); });
  if (menu) menu->addAction(a);
  addAction(a);  // accelerators work with the menu bar hidden too
  actions_[id] = a;
  return a;
}

// Null for an id that was not added. UpdateCommands and the toolbar code use the result unchecked,
// so their commands must be added in BuildMenusAndToolbar first.
QAction* MainFrame::Action(Command id) const {
  const auto it = actions_.find(id);
  return it == actions_.end() ? nullptr : it->second;
}

QAction* MainFrame::Action(comtera::GraphCommand id) const {
  const auto it = graph_actions_.find(id);
  return it == graph_actions_.end() ? nullptr : it->second;
}

void MainFrame::BuildMenusAndToolbar() {
  file_menu_ = menuBar()->addMenu("&File");
  AddCommand(file_menu_, Command::kSelectFile, "&Select File...", "Select the file to send or download\nSelect File",
             [this] { SelectFile(); });
  recent_separator_ = file_menu_->addSeparator();
  // The recent-file actions are made once, for the longest list. Each keeps its index, not a path,
  // so UpdateRecentMenu can change texts and visibility without connecting anything again.
  for (std::size_t i = 0; i < comtera::RecentFileList::kMaxFiles; ++i) {
    auto* a = new QAction(this);
    a->setStatusTip("Open this file");
    connect(a, &QAction::triggered, this, [this, i] { OpenRecentFile(i); });
    file_menu_->addAction(a);
    recent_actions_.push_back(a);
  }
  file_menu_->addSeparator();
  AddCommand(file_menu_, Command::kExit, "E&xit", "Quit the application\nExit", [this] { close(); });

  QMenu* view = menuBar()->addMenu("&View");
  // toolbar_ is still null here. The handler reads it through the frame when triggered, by which
  // time it has been made.
  auto* toolbar_toggle = AddCommand(view, Command::kToolbar, "&Toolbar", "Show or hide the toolbar\nToggle ToolBar",
                                    [this] { toolbar_->setVisible(!toolbar_->isVisible()); });
  toolbar_toggle->setCheckable(true);
  AddCommand(view, Command::kStatusBar, "&Status Bar", "Show or hide the status bar\nToggle StatusBar",
             [this] { ToggleStatusBar(); })->setCheckable(true);
  AddCommand(view, Command::kHistory, "&History", "Show or hide the History bar\nHistory",
             [this] { ToggleHistory(); })->setCheckable(true);
  AddCommand(view, Command::kTestBar, "Test Zepra", "Show or hide the stepper test bar\nTest Zepra",
             [this] { ToggleTestBar(); })->setCheckable(true);

  QMenu* system = menuBar()->addMenu("&System");
  AddCommand(system, Command::kPortSettings, "COM Port &Settings...",
             "Set the COM port, speed and framing\nCOM Port Settings", [this] { PortSettings(); });
  system->addSeparator();
  // The key after the tab is just menu text; setShortcut is what makes it work. The two have to be
  // changed together.
  AddCommand(system, Command::kRamViaCom, "Download DSP program to &RAM via COM\tCtrl+R",
             "Download the selected DSP program to the board's RAM via COM port\nDownload DSP program to RAM via COM",
             [this] { RunTransfer(TransferMode::kRam); })->setShortcut(QKeySequence("Ctrl+R"));
  AddCommand(system, Command::kFlashViaCom, "Write DSP program to &Flash via COM\tCtrl+F",
             "Write the selected DSP program to the board's flash via COM port\nWrite DSP program to Flash via COM",
             [this] { RunTransfer(TransferMode::kFlash); })->setShortcut(QKeySequence("Ctrl+F"));
  AddCommand(system, Command::kRamViaLpt, "Download DSP program to RAM via LPT\tF2",
             "Download the selected DSP program to the board's RAM via LPT port\nDownload DSP program to RAM via LPT",
             [this] { StartLptDownload(); })->setShortcut(QKeySequence(Qt::Key_F2));
  AddCommand(system, Command::kSymbolViaCom, "Send Symbol data via COM\tF3",
             "Send symbol data from selected file via COM port\nSend Symbol data via COM",
             [this] { RunTransfer(TransferMode::kSymbol); })->setShortcut(QKeySequence(Qt::Key_F3));
  AddCommand(system, Command::kBinaryViaCom, "Send Binary data via COM\tF4",
             "Send binary data from selected file via COM port\nSend Binary data via COM",
             [this] { RunTransfer(TransferMode::kBinary); })->setShortcut(QKeySequence(Qt::Key_F4));

  QMenu* options = menuBar()->addMenu("&Options");
  AddCommand(options, Command::kChangeFont, "&Change Font...", "Choose the terminal's font\nChange Font",
             [this] { ChangeFont(); });
  AddCommand(options, Command::kAdvancedOptions, "Advanced options",
             "Symbol, binary, terminal and port options\nAdvanced options", [this] { AdvancedOptions(); });

  // Made here for its place in the menu bar and filled further down, once the toolbar for its
  // buttons exists.
  QMenu* graph = menuBar()->addMenu("&Graph");

  QMenu* help = menuBar()->addMenu("&Help");
  AddCommand(help, Command::kHelpTopics, "&Help Topics\tF1", "List Help topics\nHelp Topics",
             [this] { HelpTopics(); })->setShortcut(QKeySequence(Qt::Key_F1));
  help->addSeparator();
  AddCommand(help, Command::kAbout, "&About Drivara...",
             "Display program information, version number and copyright\nAbout", [this] { About(); });

  toolbar_ = addToolBar("Standard");
  toolbar_->setObjectName("Toolbar");
  toolbar_->setIconSize(QSize(24, 24));
  toolbar_->setMovable(true);
  // Needs the command's action to exist already. The button's widget exists only after the action
  // is on the toolbar, so its size is set last.
  const auto button = [this](Command id, CommandIconKind icon) {
    QAction* a = Action(id);
    a->setIcon(CommandIcon(icon));
    toolbar_->addAction(a);
    toolbar_->widgetForAction(a)->setFixedSize(30, 30);
  };
  button(Command::kSelectFile, CommandIconKind::kSelectFile);
  toolbar_->addSeparator();
  button(Command::kPortSettings, CommandIconKind::kPortSettings);
  toolbar_->addSeparator();
  button(Command::kRamViaCom, CommandIconKind::kRamViaCom);
  button(Command::kFlashViaCom, CommandIconKind::kFlashViaCom);
  toolbar_->addSeparator();
  button(Command::kRamViaLpt, CommandIconKind::kRamViaLpt);
  toolbar_->addSeparator();
  button(Command::kSymbolViaCom, CommandIconKind::kSymbolData);
  toolbar_->addSeparator();
  button(Command::kBinaryViaCom, CommandIconKind::kBinaryData);
  toolbar_->addSeparator();
  button(Command::kAdvancedOptions, CommandIconKind::kOptions);
  toolbar_->addSeparator();
  InstallGraphCommands(graph, toolbar_);
  button(Command::kHelpTopics, CommandIconKind::kHelp);
  button(Command::kAbout, CommandIconKind::kAbout);

  // Edit commands of the pane and the pane switching keys have no menu items;
  // the pane takes its own edit keys.
}

// The graph commands (F5-F9, Ctrl+F6, Ctrl+E): their menu items go into
// `graph_menu` in the menu's order and their buttons onto `toolbar` at this
// place (after "Advanced options", before Help), in groups each followed by
// a separator.
void MainFrame::InstallGraphCommands(QMenu* graph_menu, QToolBar* toolbar) {
  using comtera::GraphCommand;
  for (const comtera::GraphCommandText& t : comtera::ui::GraphCommands::Menu()) {
    auto* a = new QAction(QString::fromUtf8(t.menu_text), this);
    a->setShortcut(QKeySequence(QString::fromUtf8(t.key)));
    a->setStatusTip(QString::fromUtf8(t.prompt));
    a->setToolTip(QString::fromUtf8(t.tooltip));
    a->setIcon(GraphCommandIcon(t.command));
    // Copied so that the handler holds the command itself and not a reference into the menu table.
    const GraphCommand command = t.command;
    connect(a, &QAction::triggered, this, [this, command] {
      graph_commands_->Run(command);
      UpdateCommands();
    });
    graph_menu->addAction(a);
    addAction(a);  // accelerators work with the menu bar hidden too
    graph_actions_[command] = a;
  }
  // Each command named here must also be in Menu(), because at() throws for a missing one. A menu
  // command left out of the groups simply gets no button.
  const std::vector<std::vector<GraphCommand>> groups{
      {GraphCommand::kReadGraphData, GraphCommand::kWriteGraphData},
      {GraphCommand::kOverwriteGraphData},
      {GraphCommand::kSetArrayParameters, GraphCommand::kDisplayGraph},
      {GraphCommand::kReadGraphDataAndOptions},
      {GraphCommand::kExportGraphData}};
  for (const auto& group : groups) {
    for (const GraphCommand c : group) {
      QAction* a = graph_actions_.at(c);
      toolbar->addAction(a);
      toolbar->widgetForAction(a)->setFixedSize(30, 30);
    }
    toolbar->addSeparator();
  }
}

void MainFrame::BuildStatusBar() {
  message_pane_ = new QLabel("Ready");
  message_pane_->setObjectName("MessagePane");
  statusBar()->addWidget(message_pane_, 1);
  // The status bar reports an empty text when a message ends, and the pane then goes back to
  // "Ready".
  connect(statusBar(), &QStatusBar::messageChanged, this, [this](const QString& m) {
    message_pane_->setText(m.isEmpty() ? "Ready" : m);
  });
  const char* names[3] = {"CAP", "NUM", "SCRL"};
  for (int i = 0; i < 3; ++i) {
    auto* l = new QLabel(names[i]);
    l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    l->setAlignment(Qt::AlignCenter);
    l->setMinimumWidth(44);
    // The toolkit does not report the lock keys' state: the panes show off.
    l->setEnabled(false);
    statusBar()->addPermanentWidget(l);
    lock_panes_[static_cast<std::size_t>(i)] = l;
  }
}

bool MainFrame::event(QEvent* e) {
  // Returning true keeps the main window from also showing the tip as a temporary status bar
  // message, which would cover the pane.
  if (e->type() == QEvent::StatusTip) {
    // The prompt goes to the message pane.
    message_pane_->setText(static_cast<QStatusTipEvent*>(e)->tip().isEmpty()
                               ? QString("Ready")
                               : static_cast<QStatusTipEvent*>(e)->tip());
    return true;
  }
  if (e->type() == QEvent::WindowActivate) FocusTerminal();
  return QMainWindow::event(e);
}

void MainFrame::UpdateRecentMenu() {
  const auto& files = recent_.Files();
  for (std::size_t i = 0; i < recent_actions_.size(); ++i) {
    QAction* a = recent_actions_[i];
    if (i < files.size()) {
      // The first nine entries get the keys 1 to 9 and the tenth gets 0: index 9 gives "&0 path".
      // The path is filled in last, so a "%1" inside it is not taken for a placeholder.
      a->setText(QString("&%1 %2").arg(i + 1 == 10 ? 0 : static_cast<int>(i + 1)).arg(Q(files[i])));
      a->setVisible(true);
    } else {
      a->setVisible(false);
    }
  }
  // Without files the separator would stand right beside the next one.
  recent_separator_->setVisible(!files.empty());
}

void MainFrame::SaveRecentFiles() {
  QSettings recent(Q(recent_file_.string()), QSettings::IniFormat);
  // Clears the old group first: after a list of four shrinks to three, the old File4 would
  // otherwise be read back at the next start.
  recent.remove("Recent File List");
  const auto& files = recent_.Files();
  for (std::size_t i = 0; i < files.size(); ++i)
    recent.setValue(QString("Recent File List/File%1").arg(i + 1), Q(files[i]));
  if (const auto failure = recent_check_.After(recent)) {
    setup_.messages->Show({*failure, "", platform::ui::MessageIcon::None, platform::ui::MessageButtons::Ok});
    core_->Frame().AddHistoryLine(*failure);
  }
}

// COM transfers are left out on purpose of this test: it covers the work that uses the LPT port,
// and RunTransfer checks for a running transfer itself.
bool MainFrame::Busy() const { return lpt_download_.Running() || test_bar_.Running(); }

bool MainFrame::WorkRunning() const { return core_->TransferRunning() || Busy(); }

// Runs from the timer, after commands and inside notifications, so it must stay cheap and bear
// repetition. It is also where a postponed close is picked up, which is why the ends of work have
// to lead here.
void MainFrame::UpdateCommands() {
  const auto& s = core_->Settings();
  Action(Command::kRamViaCom)->setEnabled(core_->CanStart(TransferMode::kRam));
  Action(Command::kFlashViaCom)->setEnabled(core_->CanStart(TransferMode::kFlash));
  Action(Command::kSymbolViaCom)->setEnabled(core_->CanStart(TransferMode::kSymbol));
  Action(Command::kBinaryViaCom)->setEnabled(core_->CanStart(TransferMode::kBinary));
  // Nothing re-enters a download or a test run.
  Action(Command::kRamViaLpt)->setEnabled(s.dsp_program_flag != 0 && !Busy());
  // The sheet's OK sets the LPT ports, which must not change under a running download or test run.
  Action(Command::kAdvancedOptions)->setEnabled(!Busy());
  test_bar_view_->SetCommandsEnabled(!Busy());
  Action(Command::kToolbar)->setChecked(toolbar_->isVisible());
  Action(Command::kStatusBar)->setChecked(statusBar()->isVisible());
  // history_ is made after the test bar's signal is connected, so a call in between finds it null.
  Action(Command::kHistory)->setChecked(history_ && history_->isVisible());
  Action(Command::kTestBar)->setChecked(test_bar_view_->isVisible());
  for (const auto& [command, action] : graph_actions_) action->setEnabled(graph_commands_->Enabled(command));
  // Not from inside this call: it may be a worker's notification, which the
  // close's joining of the workers would wait for.
  if (close_request_ == CloseRequest::kAfterWork && !closing_ && !WorkRunning())
    QTimer::singleShot(0, this, [this] { close(); });
}

void MainFrame::SetTitle(const std::string& file) { setWindowTitle(Q(comtera::FrameTitle(file))); }

void MainFrame::ApplyTerminalFont() {
  pane_->setFont(platform::ui::ToQFont(comtera::ToFontSpec(core_->Settings().terminal_font)));
}

// --- FrameView.

void MainFrame::ShowProgress(const std::string& caption) {
  // A block received during an LPT download would otherwise replace the caption and put the bar
  // back to 0. The download itself calls ShowProgressNow through its own view and is not held up
  // here.
  if (!lpt_download_.Running()) ShowProgressNow(caption);
}
void MainFrame::SetProgress(int percent) {
  if (!lpt_download_.Running()) SetProgressNow(percent);
}
void MainFrame::HideProgress() {
  if (!lpt_download_.Running()) HideProgressNow();
}
// During a test run a request to disable passes, but one to enable is dropped if the frame is
// disabled. The run's own callback goes straight to EnableFrameNow, so it can still enable the
// frame.
void MainFrame::EnableFrame(bool enabled) {
  // A block's end does not let the operator into a running LPT download or test run.
  if (!lpt_download_.Running() && !(enabled && test_bar_.Running() && !frame_enabled_)) EnableFrameNow(enabled);
}

void MainFrame::ShowProgressNow(const std::string& caption) {
  progress_->setWindowTitle(Q(caption));
  // Set before the window is shown, so the last transfer's percentage does not appear for a
  // moment.
  progress_->SetPercent(0);
  // The size has to be settled before centring. A 300 x 100 window over a frame centred at (500,
  // 400) goes to (350, 350).
  progress_->adjustSize();
  const QRect r = frameGeometry();
  progress_->move(r.center() - QPoint(progress_->width() / 2, progress_->height() / 2));
  progress_->show();
  progress_->raise();
}
void MainFrame::SetProgressNow(int percent) { progress_->SetPercent(percent); }
void MainFrame::HideProgressNow() { progress_->hide(); }

void MainFrame::EnableFrameNow(bool enabled) {
  // Remembered because EnableFrame decides by it whether a later request may pass.
  frame_enabled_ = enabled;
  setEnabled(enabled);
  // Back from a transfer: the frame takes the keys again, unless another
  // window of the program or another program is being used.
  QWidget* active = QApplication::activeWindow();
  // Activates the frame when no window of the program is active or the progress window is. An open
  // graph window or dialog keeps the keys.
  if (enabled && isVisible() && (active == nullptr || active == progress_.get())) activateWindow();
  UpdateCommands();
}

void MainFrame::FocusTerminal() {
  // Null until the constructor has made the pane; a call before then does nothing.
  if (pane_) pane_->setFocus();
}

void MainFrame::TerminalChanged() { pane_->ShowText(core_->Frame().Terminal().Text()); }

void MainFrame::HistoryChanged() {
  // The core exists before the bar does, so a history line added in between finds no list to fill.
  if (history_) history_->ShowLines(core_->Frame().History().Lines());
}

// --- Commands.

void MainFrame::RunTransfer(TransferMode mode) {
  // Checked again although the action may be disabled: its state can lag behind until the next
  // UpdateCommands.
  if (!core_->CanStart(mode) || core_->TransferRunning()) return;
  core_->StartTransfer(mode);
  UpdateCommands();
}

void MainFrame::SelectFile() {
  auto& s = core_->Settings();
  platform::ui::FileRequest request;
  request.title = "Open";
  request.filters = comtera::SelectFileFilters(s);
  if (!s.selected_path.empty()) request.initial = std::filesystem::path(s.selected_path).parent_path();
  const auto chosen = setup_.files->OpenFile(request);
  // A cancelled dialog leaves settings, title and recent list as they were.
  if (!chosen) return;
  // What no download can read is refused now, before it becomes the selected
  // file, the title, a recent entry or a saved setting.
  if (const std::string error = comtera::ProgramFileError(*chosen); !error.empty()) {
    setup_.messages->Show({error, "", platform::ui::MessageIcon::None, platform::ui::MessageButtons::Ok});
    return;
  }
  comtera::SelectProgramFile(s, *chosen);
  SetTitle(chosen->string());
  recent_.Add(chosen->string());
  UpdateRecentMenu();
  // Written at once and not just at closing, so the entry survives a program that ends abnormally.
  SaveRecentFiles();
  UpdateCommands();
}

void MainFrame::OpenRecentFile(std::size_t index) {
  if (index >= recent_.Files().size()) return;
  // A copy, since Remove and Add below change the list that a reference would point into.
  const std::string file = recent_.Files()[index];
  const std::string error = comtera::ProgramFileError(file);
  if (!error.empty()) {
    setup_.messages->Show({error, "", platform::ui::MessageIcon::None, platform::ui::MessageButtons::Ok});
    // An entry that cannot be used leaves the list, and the selected file stays as it was.
    recent_.Remove(file);
  } else {
    comtera::SelectProgramFile(core_->Settings(), file);
    SetTitle(core_->Settings().selected_name);
    recent_.Add(file);
  }
  UpdateRecentMenu();
  SaveRecentFiles();
  UpdateCommands();
}

void MainFrame::PortSettings() {
  auto& s = core_->Settings();
  // The dialog works on a form filled from the settings, so Cancel changes nothing; OK copies the
  // form back before the port is opened again.
  ComSettingsDialog dialog(comtera::ComSettingsForm::From(s), *setup_.messages, this);
  if (dialog.exec() != QDialog::Accepted) return;
  dialog.Form().ApplyTo(s);
  ReopenComPort();
  UpdateCommands();
}

void MainFrame::ReopenComPort() {
  // The message tells that the port was closed; opening is tried in either case.
  if (!core_->PortOpen())
    setup_.messages->Show({"hCom", "", platform::ui::MessageIcon::None, platform::ui::MessageButtons::Ok});
  core_->ReopenPort();
}

void MainFrame::AdvancedOptions() {
  if (Busy()) return;
  auto& s = core_->Settings();
  OptionsSheet sheet(comtera::OptionsForm::From(s), *setup_.messages, this);
  if (sheet.exec() != QDialog::Accepted) return;
  // The result tells whether the port has to be opened again. The LPT side and the core take the
  // new settings first, so the reopening already uses them.
  const bool reopen = sheet.Form().ApplyTo(s);
  lpt_access_.SetPorts(s.lpt);
  core_->ApplySettings();
  if (reopen) ReopenComPort();
  UpdateCommands();
}

void MainFrame::ChangeFont() {
  comtera::ChooseTerminalFont(*setup_.fonts, core_->Settings());
  ApplyTerminalFont();
}

void MainFrame::StartLptDownload() {
  if (Busy() || core_->Settings().dsp_program_flag == 0) return;
  // When Begin refuses, the timer stays off and no step is taken.
  if (lpt_download_.Begin(core_->Settings())) lpt_timer_.start();
  UpdateCommands();
}

void MainFrame::LptStep() {
  // While a box is open the download waits (no step, and no box, inside it).
  if (lpt_access_.BoxOpen() || QApplication::activeModalWidget() != nullptr) return;
  // The timer keeps firing while a box is open, so stepping resumes by itself afterwards. Once
  // Step reports the end, the timer stops before UpdateCommands, which may then queue a waiting
  // close.
  if (!lpt_download_.Step()) {
    lpt_timer_.stop();
    UpdateCommands();
  }
}

void MainFrame::ToggleTestBar() {
  // Uses the bar's own show and hide, because its status timer depends on them. Unlike the other
  // toggles, this one records no setting.
  if (test_bar_view_->isVisible()) test_bar_view_->HideBar();
  else test_bar_view_->ShowBar();
  UpdateCommands();
}

void MainFrame::ToggleHistory() {
  history_->setVisible(!history_->isVisible());
  // Read back from the widget after the change, so the setting holds what is really visible.
  core_->Settings().history_bar_shown = history_->isVisible() ? 1 : 0;
  UpdateCommands();
}

void MainFrame::ToggleStatusBar() {
  statusBar()->setVisible(!statusBar()->isVisible());
  core_->Settings().status_bar_shown = statusBar()->isVisible() ? 1 : 0;
  UpdateCommands();
}

void MainFrame::About() {
  AboutBox box(this);
  box.exec();
}

void MainFrame::HelpTopics() {
  setup_.messages->Show({"No help file is installed with this program.", "", platform::ui::MessageIcon::Information,
                         platform::ui::MessageButtons::Ok});
}

void MainFrame::closeEvent(QCloseEvent* event) {
  // Several closes can be queued before the first one runs. The later ones are accepted here
  // without shutting down a second time.
  if (closing_) {
    event->accept();
    return;
  }
  // A program half in the board's flash or RAM, or a stepper stopped
  // mid-run, is worse than a program that closes a little later.
  if (WorkRunning()) {
    event->ignore();
    if (close_request_ != CloseRequest::kNone) return;  // asked once (its box may be open)
    // The message box runs its own event loop, in which another close can arrive; this state makes
    // that one return without a second question.
    close_request_ = CloseRequest::kAsking;
    const auto answer = setup_.messages->Show(
        {"A transfer or test run is going on. Close the program as soon as it has ended?", "",
         platform::ui::MessageIcon::Question, platform::ui::MessageButtons::YesNo});
    // With Yes, the end of the work leads through UpdateCommands to a new close(), which then
    // finds nothing running and goes on below. With No, the request is forgotten and the next
    // close asks again.
    close_request_ = answer == platform::ui::MessageAnswer::Yes ? CloseRequest::kAfterWork : CloseRequest::kNone;
    UpdateCommands();  // it may have ended while the question was open
    return;
  }
  // Set before anything is stopped, so an UpdateCommands called on the way does not queue another
  // close.
  closing_ = true;
  test_bar_view_->Stop();
  lpt_timer_.stop();
  update_timer_.stop();
  // Settings are saved while the core is still up, before Exit.
  core_->SaveSettings();
  SaveRecentFiles();
  // The progress window has no parent and would stay on the screen after the frame, which could
  // keep the application running.
  progress_->hide();
  core_->Exit();
  event->accept();
}

}  // namespace comtera_ui
