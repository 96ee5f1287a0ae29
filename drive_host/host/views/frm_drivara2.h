#pragma once
// The tuning host's main window: a thin Qt view over Drivara2Host. It lays
// out the plot area, the four tabs, the jog frame and the status bar, mirrors
// the host's form state into its widgets, and hands menu choices and box
// entries to the host. While an exchange runs it takes no input.
#include <QEvent>
#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "drivara2_host/textbox_input_process.h"
#include "drivara2_host/box_commits.h"
#include "drivara2_host/drivara2_host.h"
#include "drivara2_host/rs232_settings.h"
#include "platform/ui/key_press_owners.h"
#include "platform/ui/picture_box.h"
#include "drive_setup/posted_steps.h"

class QAction;
class QLabel;
class QProgressBar;
class QTabWidget;
class QGroupBox;
class QDialog;

namespace drivara2 {

class FrmSplash;
class FrmStatusBar;
class FrmRS232Settings;

class FrmDrivara2 final : public QMainWindow {
 public:
  explicit FrmDrivara2(Drivara2Host& host);
  ~FrmDrivara2() override;

  // Mirrors the host's forms into the widgets.
  void Sync();

  // A control or menu entry by its name (null when there is none).
  QWidget* Control(const std::string& name) const;
  QAction* Menu(const std::string& name) const;
  QTabWidget* Tabs() const { return sstabMain_; }
  platform::ui::PictureBox* PicMain() const { return picMain_; }
  // Key code of the last key released in a plot box (13 for Enter).
  int LastKeyCode() const { return last_key_code_; }
  FrmSplash* Splash() const { return splash_.get(); }
  FrmStatusBar* StatusWindow() const { return status_window_.get(); }
  // The RS-232 settings dialog; made when first opened, kept while hidden.
  FrmRS232Settings* Rs232Dialog() const { return rs232_.get(); }
  // Handlers and box commits of clicks and keys already delivered are still
  // to run.
  bool StepsPending() const { return posted_.Pending(); }

  // The handler a control runs after the operator changed it (a check box
  // toggled by mouse or keyboard, a button clicked).
  void SetControlHandler(const std::string& name, std::function<void()> handler) {
    handlers_[name] = std::move(handler);
  }

  // Menu handlers that open this program's own dialogs.
  void mnuAbout_Click();
  void mnuCom_Setting_Click();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  template <class W>
  W* Add(const std::string& name, QWidget* parent);
  void BuildMenus();
  void BuildTabs();
  QWidget* BuildMotionTab();
  QWidget* BuildCaptureTab();
  QWidget* BuildGraphTab();
  QWidget* BuildGainTab();
  QGroupBox* BuildMoveDirection();
  void LayOut();
  // A menu entry chosen: its handler is posted.
  void MenuChosen(const std::string& name);
  void OnMenu(const std::string& name);
  // Enter in a feed or gain box, or the focus leaving it.
  void BoxEntry(const std::string& name, bool focus_lost);
  // The box's input routine on the entry, outside the event that made it.
  void CommitBox(const std::string& name, const std::string& text);
  // Focus and key events of the plot's range, ratio and offset boxes.
  void PlotBoxEvent(const std::string& name, QEvent* event);
  void SyncForm(const FormState& form);
  // What the operator changes in a control goes into the host's form state.
  void TrackOperatorChanges();
  void RunHandler(const std::string& name);
  // A control's handler after a click or toggle, posted behind the box
  // commits still waiting to run; `checked` is the state a check box was
  // clicked to.
  void ControlActed(const std::string& name, std::optional<bool> checked = std::nullopt);
  // The tab bar shows another page than the one the tab widget has finished
  // showing: the focus is moving between the two pages.
  bool PageChanging() const;
  // Handles the focus changes held back while the page changed.
  void FocusAfterPageChange();

  Drivara2Host& host_;
  TextBox_Input_Process input_;
  MainBoxCommits commits_;
  std::string parked_focus_;  // the box whose focus went to a menu or another window
  std::map<std::string, QWidget*> controls_;
  std::map<std::string, QAction*> menus_;
  std::map<std::string, std::function<void()>> handlers_;
  QWidget* central_ = nullptr;
  platform::ui::PictureBox* picMain_ = nullptr;
  QTabWidget* sstabMain_ = nullptr;
  QGroupBox* freMoveDirection_ = nullptr;
  QProgressBar* prbDrivara2_ = nullptr;
  QLabel* status_panel_ = nullptr;
  std::unique_ptr<FrmSplash> splash_;
  std::unique_ptr<FrmStatusBar> status_window_;
  std::unique_ptr<FrmRS232Settings> rs232_;
  Rs232SettingsDialog rs232_model_;
  bool closing_ = false;
  bool restoring_focus_ = false;
  int last_key_code_ = 0;
  // The tab whose page the tab widget last finished showing.
  int tab_shown_ = 0;
  struct DeferredFocus {
    QPointer<QObject> target;
    QEvent::Type type;
    Qt::FocusReason reason;
  };
  std::vector<DeferredFocus> focus_after_page_change_;
  // The plot box whose entry began (its focus handler ran) and has not
  // been left yet.
  std::string plot_box_with_focus_;
  QPointer<QWidget> focus_before_disable_;
  // A key pressed in another window (Return closing a message box) does
  // nothing here when it is let go.
  platform::ui::KeyPressOwners key_presses_;
  // Box commits and the handlers that follow them, outside the events.
  PostedSteps posted_;
};

}  // namespace drivara2
