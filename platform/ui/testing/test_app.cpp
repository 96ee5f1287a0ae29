#include "platform/ui/testing/test_app.h"

#include <QPixmap>
#include <QWidget>
#include <cstdlib>

namespace platform::ui::test_support {

QApplication& TestApp() {
  if (auto* existing = QCoreApplication::instance()) {
    if (auto* app = qobject_cast<QApplication*>(existing)) return *app;
    qFatal("TestApp: an application without widgets was made before it; call TestApp() first");
  }
  ::setenv("QT_QPA_PLATFORM", "offscreen", /*overwrite=*/0);
  static int argc = 1;
  static char name[] = "tests";
  static char* argv[] = {name, nullptr};
  // Kept to the end of the process: tearing it down among other static
  // objects at exit would outlive parts of the toolkit it still uses.
  static auto* app = new QApplication(argc, argv);
  return *app;
}

std::filesystem::path ScreenshotFolder() { return PLATFORM_UI_SCREENSHOT_DIR; }

std::filesystem::path SaveWidgetPng(QWidget& widget, const std::string& name) {
  const auto file = ScreenshotFolder() / name;
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  if (ec) return {};
  widget.ensurePolished();
  if (!widget.grab().save(QString::fromStdString(file.string()), "PNG")) return {};
  return file;
}

}  // namespace platform::ui::test_support

// The toolkit and the font library keep allocations for the life of the
// process; a bare test run under the leak checker should not count them.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\nleak:libQt6\n"; }
