/*
 * Lets a tour of the user interface run unattended: messages are printed and answered at once, and
 * widgets are saved as PNG files in a folder fixed when Pictures is constructed.
 */
#include "platform/ui/testing/tour_support.h"

#include <stdlib.h>

#include <QCoreApplication>
#include <QPixmap>
#include <QString>
#include <QWidget>
#include <cstdio>
#include <system_error>

#include "platform/ui/testing/test_app.h"
#include "platform/ui/testing/tour_steps.h"

namespace platform::ui::tour {

MessageAnswer PrintedMessages::Show(const Message& message) {
  std::printf("        message \"%s\": %s\n", message.caption.c_str(), message.text.c_str());
  texts.push_back(message.text);
  // Takes the first answer AnswersOf lists, so that list must not be empty.
  return AnswersOf(message.buttons).front();
}

std::filesystem::path TempFolder(const std::string& name) {
  std::string path = (std::filesystem::temp_directory_path() / (name + ".XXXXXX")).string();
  // mkdtemp overwrites the six X's in place, so path then holds the real name; failure gives an
  // empty path.
  if (::mkdtemp(path.data()) == nullptr) return {};
  return path;
}

Pictures::Pictures(int argc, char** argv, const std::string& program_folder)
    : folder_(argc > 1 ? std::filesystem::path(argv[1])
                       : test_support::ScreenshotFolder() / program_folder / "tour") {
  // A folder that cannot be made is reported later, when Save fails to write.
  std::error_code ignored;
  std::filesystem::create_directories(folder_, ignored);
}

std::string Pictures::Save(QWidget& widget, const std::string& name) const {
  QCoreApplication::processEvents();
  const std::filesystem::path file = folder_ / name;
  Expect(widget.grab().save(QString::fromStdString(file.string()), "PNG"), "cannot write " + file.string());
  return name;
}

}  // namespace platform::ui::tour
