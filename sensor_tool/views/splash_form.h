#pragma once
// The start window: a picture, the tool's name, version and date, and the
// button that goes on to the port settings.
#include <QWidget>

class QPushButton;

namespace halvesto::views {

class SplashForm final : public QWidget {
 public:
  SplashForm();
  QPushButton* StartButton() const { return start_; }
  // The text box's text: three lines joined by CR LF.
  static QString InfoText();

 private:
  QPushButton* start_;
};

}  // namespace halvesto::views
