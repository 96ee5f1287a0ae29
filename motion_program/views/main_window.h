#pragma once
// The main window "mdifrmMain": toolbar, motion column, status and position
// band, and the client area where one child window shows at a time. A thin
// view over Program; the close box and Alt+F4 do nothing, Exit ends.
#include <QMainWindow>
#include <array>
#include <utility>
#include <vector>

#include "movanta/program.h"

class QFrame;
class QLabel;
class QListWidget;
class QTimer;

namespace buttara {
class picCommand;
}

namespace movanta::views {

class ParameterWindow;
class MotionWindowView;
class IoStatusWindow;
class ProgramWindowView;
class EditorWindow;

inline constexpr const char* kMainTitle = "Kinetra Ver.2.0";

class MainWindow final : public QMainWindow {
 public:
  explicit MainWindow(Program& program);
  ~MainWindow() override;

  // Shows the program's state: buttons, bands, status rows, child windows.
  void Refresh();

  buttara::picCommand* ButtonWidget(MainButton button) const { return buttons_[static_cast<std::size_t>(button)]; }
  ParameterWindow* ParameterView() const { return parameter_view_; }
  MotionWindowView* MotionView() const { return motion_view_; }
  IoStatusWindow* IoView() const { return io_view_; }
  ProgramWindowView* ProgramView() const { return program_view_; }
  EditorWindow* EditorView() const { return editor_view_; }
  QListWidget* StatusList() const { return status_list_; }
  QWidget* CoolBar2() const { return cool_bar2_; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  QWidget* BuildToolbar(QWidget* parent);
  QWidget* BuildMotionColumn(QWidget* parent);
  QWidget* BuildStatusBand(QWidget* parent);
  void AddButton(MainButton button, QWidget* parent, int left_twips, int top_twips);
  void AfterInput();
  void FollowTimers();
  void FollowMotionWindows();

  Program& program_;
  std::array<buttara::picCommand*, kMainButtonCount> buttons_{};
  QWidget* client_ = nullptr;  // where the child windows lie
  QWidget* cool_bar2_ = nullptr;
  QListWidget* status_list_ = nullptr;
  std::array<QLabel*, kAxes> command_positions_{};
  std::array<QLabel*, kAxes> actual_positions_{};
  ParameterWindow* parameter_view_ = nullptr;
  MotionWindowView* motion_view_ = nullptr;
  IoStatusWindow* io_view_ = nullptr;
  ProgramWindowView* program_view_ = nullptr;
  EditorWindow* editor_view_ = nullptr;
  // tmrEncoder, tmrHome, tmrStatus and the Repeat refill, each following
  // its model timer.
  std::vector<std::pair<const WindowTimer*, QTimer*>> timers_;
};

}  // namespace movanta::views
