#pragma once
// Records each time a window is shown, with its caption then, so that a
// window shown and hidden again between two looks is still seen.
#include <QEvent>
#include <QObject>
#include <QWidget>
#include <string>
#include <vector>

namespace comtera_ui::testing {

class ShowWatch final : public QObject {
 public:
  explicit ShowWatch(QWidget* window) { window->installEventFilter(this); }
  std::vector<std::string> captions;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show)
      captions.push_back(static_cast<QWidget*>(watched)->windowTitle().toStdString());
    return false;
  }
};

}  // namespace comtera_ui::testing
