#include "input_gate.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <algorithm>
#include <utility>
#include <vector>

#include "drive_link/link_wait.h"

namespace drivara2 {
namespace {

bool IsUserInput(QEvent::Type type) {
  switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Wheel:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::InputMethod:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TabletMove:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::NativeGesture:
      return true;
    default:
      return false;
  }
}

class Gate final : public QObject {
 public:
  bool eventFilter(QObject* receiver, QEvent* event) override {
    if (event->type() == QEvent::Show) {
      NoteOpened(receiver, *event);
      return false;
    }
    if (!IsUserInput(event->type())) return false;
    return !TakesInput(receiver);  // dropped: nothing is kept for later
  }

  void Begin() { opened.emplace_back(); }
  void End() {
    if (!opened.empty()) opened.pop_back();  // a wait begun before the gate was set up
  }
  bool Running() const { return !opened.empty(); }

  InputGate::Windows windows;

 private:
  // A window the program shows (not one the desktop brings back) while a
  // wait runs belongs to the innermost wait.
  void NoteOpened(QObject* receiver, const QEvent& event) {
    if (event.spontaneous() || opened.empty() || !windows.window_of) return;
    if (windows.window_of(receiver) == receiver) opened.back().emplace_back(receiver);
  }

  bool TakesInput(QObject* receiver) const {
    if (!windows.window_of) return false;
    QObject* window = windows.window_of(receiver);
    if (!window) return false;
    if (windows.is_wait_window && windows.is_wait_window(window)) return true;
    if (!windows.is_modal || !windows.is_modal(window)) return false;
    const std::vector<QPointer<QObject>>& innermost = opened.back();
    return std::find(innermost.begin(), innermost.end(), window) != innermost.end();
  }

  // Per running wait, innermost last: the windows opened while it was the
  // innermost one.
  std::vector<std::vector<QPointer<QObject>>> opened;
};

Gate& TheGate() {
  static Gate* gate = new Gate;  // lives as long as the program's event loop
  return *gate;
}

// A wait begins: the first one puts the gate in front of the application.
void WaitBegan() {
  Gate& gate = TheGate();
  if (!gate.Running() && QCoreApplication::instance()) QCoreApplication::instance()->installEventFilter(&gate);
  gate.Begin();
}

void WaitEnded() {
  Gate& gate = TheGate();
  gate.End();
  if (!gate.Running() && QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(&gate);
}

}  // namespace

void InputGate::SetWindows(Windows windows) {
  TheGate().windows = std::move(windows);
  LinkWait::Listen({.began = WaitBegan, .ended = WaitEnded});
}

bool InputGate::Held() { return TheGate().Running(); }

}  // namespace drivara2
