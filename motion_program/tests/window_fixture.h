#pragma once
// The operator program's main window on the offscreen platform over the
// recording library, with pictures of what the operator sees.
#include <QCoreApplication>
#include <QTest>
#include <functional>
#include <memory>
#include <string>

#include "QMXLPCI_50.h"
#include "main_window.h"
#include "platform/ui/testing/test_app.h"
#include "program_fixture.h"

namespace movanta_test {

class MainWindowTest : public ProgramTest {
 protected:
  // The program with its main window, loaded; `after_load` runs before the
  // window is refreshed and shown. The axes stand still: the motion window's
  // position timer, ticking once the window is loaded, finds them stopped.
  void ShowMainWindow(const std::function<void()>& after_load = {}) {
    platform::ui::test_support::TestApp();
    recording_.answer = [](const movanta::LibraryCall& call) {
      return call.name == "QMX_GetMotionStatus" ? double{QMX_STOPPED} : 0.0;
    };
    program_ = std::make_unique<movanta::Program>(recording_, messages_, SettingsFile());
    program_->OnEnd([this](int status) { end_status_ = status; });
    window_ = std::make_unique<movanta::views::MainWindow>(*program_);
    program_->Load();
    if (after_load) after_load();
    window_->Refresh();
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
  }
  void TearDown() override { window_.reset(); }

  // A picture of the widget in screenshots/motion_program/.
  void Picture(QWidget& widget, const std::string& name) {
    QCoreApplication::processEvents();
    EXPECT_FALSE(platform::ui::test_support::SaveWidgetPng(widget, "motion_program/" + name).empty()) << name;
  }

  std::unique_ptr<movanta::views::MainWindow> window_;
};

}  // namespace movanta_test
