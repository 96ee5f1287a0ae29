#pragma once
// What tests of windows need: the one application object of the test
// process and pictures of what the operator sees (modal_answer.h answers
// their dialogs).
#include <QApplication>
#include <filesystem>
#include <string>

class QWidget;

namespace platform::ui::test_support {

// The process's application, made on first use. Without a platform chosen
// in QT_QPA_PLATFORM it runs on the offscreen platform, so a bare test run
// needs no display. A test that also uses serial test support calls this
// first: an application without widgets, made before, cannot be replaced,
// and is reported as a fatal error.
QApplication& TestApp();

// Folder of the build tree where tests leave their pictures.
std::filesystem::path ScreenshotFolder();

// Draws the widget at its current size into ScreenshotFolder()/name (a
// ".png" name, sub-folders allowed). Returns the file written, or an empty
// path when it could not be written.
std::filesystem::path SaveWidgetPng(QWidget& widget, const std::string& name);

}  // namespace platform::ui::test_support
