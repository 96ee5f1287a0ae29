#pragma once
// The program's one top-level window: the terminal pane over the core's
// text model, toolbar, status bar, the History and "Test Zepra" bars, the
// menus and accelerators, the progress window; it carries the workers'
// notifications to the widgets (FrameView) and runs the commands.
#include <QMainWindow>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "comtera/comtera_core.h"
#include "comtera/graph/graph_decoding.h"
#include "comtera/graph/graph_menu.h"
#include "comtera/lpt_access.h"
#include "comtera/lpt_download.h"
#include "comtera/program_file.h"
#include "comtera/test_bar.h"
#include "comtera_ui/window_wake.h"
#include "platform/settings_write_check.h"

class QLabel;
class QMenu;
class QToolBar;

namespace platform::ui {
class ColorDialogService;
class FileDialogService;
class FontDialogService;
class MessageService;
}  // namespace platform::ui
namespace platform::parallel {
class ParallelPort;
}
namespace comtera::ui {
class GraphCommands;
}

namespace comtera_ui {

class HistoryBar;
class ProgressWindow;
class TerminalPane;
class TestBarView;

// The menu and toolbar commands, by their resource ids.
enum class Command : int {
  kSelectFile = 57601,
  kExit = 57665,
  kToolbar = 59392,
  kStatusBar = 59393,
  kHistory = 32776,
  kTestBar = 32788,
  kPortSettings = 32772,
  kRamViaCom = 32774,
  kFlashViaCom = 32782,
  kRamViaLpt = 32773,
  kSymbolViaCom = 32775,
  kBinaryViaCom = 32792,
  kChangeFont = 32789,
  kAdvancedOptions = 32791,
  kHelpTopics = 57667,
  kAbout = 57664,
};

struct FrameSetup {
  platform::ui::MessageService* messages = nullptr;
  platform::ui::FileDialogService* files = nullptr;
  platform::ui::FontDialogService* fonts = nullptr;
  platform::ui::ColorDialogService* colours = nullptr;  // the graph window's
  std::filesystem::path settings_file;  // empty: the user's "Sysstate.ini"
  std::filesystem::path recent_file;    // empty: beside the settings file
  comtera::Timings timings;
  platform::parallel::ParallelPort* lpt_port = nullptr;  // none: no driver
  std::string lpt_error;  // why there is none, when known
  comtera::LptPath lpt_path = comtera::LptPath::kDriver;
};

class MainFrame final : public QMainWindow, public comtera::FrameView {
 public:
  explicit MainFrame(FrameSetup setup);
  ~MainFrame() override;

  // Settings, port and threads; bars, title and font as the settings say.
  void Start();

  // --- FrameView (the workers' notifications).
  void ShowProgress(const std::string& caption) override;
  void SetProgress(int percent) override;
  void HideProgress() override;
  void EnableFrame(bool enabled) override;
  void FocusTerminal() override;
  void TerminalChanged() override;
  void HistoryChanged() override;

  comtera::ComteraCore& Core() { return *core_; }
  comtera::LptAccess& Lpt() { return lpt_access_; }
  comtera::LptDownload& LptLoad() { return lpt_download_; }
  comtera::TestBarModel& TestBar() { return test_bar_; }
  TerminalPane* Pane() const { return pane_; }
  HistoryBar* History() const { return history_; }
  TestBarView* TestBarWidget() const { return test_bar_view_; }
  ProgressWindow* Progress() const { return progress_.get(); }
  QAction* Action(Command id) const;
  QAction* Action(comtera::GraphCommand id) const;
  comtera::ui::GraphCommands& Graph() { return *graph_commands_; }
  comtera::GraphData& GraphCurves() { return *graph_data_; }
  QLabel* MessagePane() const { return message_pane_; }
  const comtera::RecentFileList& RecentFiles() const { return recent_; }
  QMenu* RecentMenuHost() const { return file_menu_; }
  // Enabled states and check marks, from the program's state.
  void UpdateCommands();

  // The commands.
  void SelectFile();
  void OpenRecentFile(std::size_t index);
  void PortSettings();
  void AdvancedOptions();
  // Opens the COM port again with the current settings ("hCom" first when it is closed).
  void ReopenComPort();
  void ChangeFont();
  void StartLptDownload();
  void ToggleTestBar();
  void ToggleHistory();
  void ToggleStatusBar();
  void About();
  void HelpTopics();

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool event(QEvent* event) override;

 private:
  // The LPT download's own view of the widgets (notifications from the
  // reader's blocks do not reach them while it runs).
  class LptView final : public comtera::FrameView {
   public:
    explicit LptView(MainFrame& f) : f_(f) {}
    void ShowProgress(const std::string& c) override { f_.ShowProgressNow(c); }
    void SetProgress(int p) override { f_.SetProgressNow(p); }
    void HideProgress() override { f_.HideProgressNow(); }
    void EnableFrame(bool e) override { f_.EnableFrameNow(e); }
    void FocusTerminal() override { f_.FocusTerminal(); }
    void TerminalChanged() override { f_.TerminalChanged(); }
    void HistoryChanged() override { f_.HistoryChanged(); }

   private:
    MainFrame& f_;
  };

  void ShowProgressNow(const std::string& caption);
  void SetProgressNow(int percent);
  void HideProgressNow();
  void EnableFrameNow(bool enabled);

  QAction* AddCommand(QMenu* menu, Command id, const QString& text, const QString& prompt,
                      std::function<void()> handler);
  void BuildMenusAndToolbar();
  // The Graph menu and the graph buttons' places on the toolbar.
  void InstallGraphCommands(QMenu* graph_menu, QToolBar* toolbar);
  void BuildStatusBar();
  void UpdateRecentMenu();
  void UpdateLockPanes();
  void SetTitle(const std::string& file);
  void ApplyTerminalFont();
  void RunTransfer(comtera::TransferMode mode);
  void LptStep();
  // Writes the list and says (box and History) a store that cannot be
  // written, once until a write succeeds again.
  void SaveRecentFiles();
  bool Busy() const;
  // A COM transfer, an LPT download or a test run: a close waits for its end.
  bool WorkRunning() const;

  FrameSetup setup_;
  WindowWake wake_;
  // The core decodes each received block through this slot, on the window
  // thread (inside its notification); it outlives the core.
  comtera::BlockDecoderSlot block_decoder_;
  std::unique_ptr<comtera::ComteraCore> core_;
  std::unique_ptr<comtera::GraphData> graph_data_;
  std::unique_ptr<comtera::ui::GraphCommands> graph_commands_;
  std::map<comtera::GraphCommand, QAction*> graph_actions_;
  LptView lpt_view_{*this};
  comtera::LptAccess lpt_access_;
  comtera::LptDownload lpt_download_;
  comtera::TestBarModel test_bar_;
  comtera::RecentFileList recent_;
  std::filesystem::path recent_file_;
  platform::SettingsWriteCheck recent_check_;

  TerminalPane* pane_ = nullptr;
  HistoryBar* history_ = nullptr;
  TestBarView* test_bar_view_ = nullptr;
  std::unique_ptr<ProgressWindow> progress_;
  QToolBar* toolbar_ = nullptr;
  QMenu* file_menu_ = nullptr;
  QAction* recent_separator_ = nullptr;
  std::vector<QAction*> recent_actions_;
  QLabel* message_pane_ = nullptr;
  std::array<QLabel*, 3> lock_panes_{};
  std::map<Command, QAction*> actions_;
  QTimer lpt_timer_;
  QTimer update_timer_;
  bool frame_enabled_ = true;
  bool closing_ = false;
  // A close asked for while work runs: the question is open, or the answer
  // was to close once the work has ended.
  enum class CloseRequest { kNone, kAsking, kAfterWork };
  CloseRequest close_request_ = CloseRequest::kNone;
};

}  // namespace comtera_ui
