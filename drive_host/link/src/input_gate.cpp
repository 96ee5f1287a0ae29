/*
 * Holds back user input while at least one Hold exists, and gives it back when the last one ends.
 * All holds share one Gate, which filters the events of the whole application and keeps copies of
 * what it stops. A nesting depth decides when the filter goes in and comes out, so holds may
 * overlap.
 */
#include "drive_link/input_gate.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <memory>
#include <utility>
#include <vector>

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
    if (!IsUserInput(event->type())) return false;
    // The rule lets input through to receivers it accepts; with no rule set, input to any receiver
    // is held.
    if (rule && rule(receiver)) return false;
    // Qt keeps ownership of the event it passes in, so a clone is stored. The QPointer turns null
    // if the receiver is destroyed meanwhile.
    held.emplace_back(receiver, std::unique_ptr<QEvent>(event->clone()));
    return true;
  }

  // Gives the held input back to the event queue, in order, for the
  // receivers still there.
  void Release() {
    std::vector<std::pair<QPointer<QObject>, std::unique_ptr<QEvent>>> due;
    due.swap(held);
    for (auto& [receiver, event] : due)
      if (receiver) QCoreApplication::postEvent(receiver, event.release());
  }

  std::function<bool(QObject*)> rule;
  std::vector<std::pair<QPointer<QObject>, std::unique_ptr<QEvent>>> held;
  int depth = 0;
};

Gate& TheGate() {
  static Gate* gate = new Gate;  // lives as long as the program's event loop
  return *gate;
}

}  // namespace

void InputGate::SetWaitWindowRule(std::function<bool(QObject*)> rule) { TheGate().rule = std::move(rule); }

InputGate::Hold::Hold() {
  Gate& gate = TheGate();
  if (gate.depth++ == 0 && QCoreApplication::instance()) QCoreApplication::instance()->installEventFilter(&gate);
}

InputGate::Hold::~Hold() {
  Gate& gate = TheGate();
  // With two nested holds, the inner destructor brings depth from 2 to 1 and leaves the filter in
  // place.
  if (--gate.depth > 0) return;
  if (QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(&gate);
  gate.Release();
}

bool InputGate::Held() { return TheGate().depth > 0; }

std::size_t InputGate::HeldEvents() { return TheGate().held.size(); }

}  // namespace drivara2
