#include "wait_windows.h"

#include <QApplication>
#include <QVariant>
#include <QWidget>
#include <QWindow>

#include "drive_link/input_gate.h"

namespace drivara2 {
namespace {

// The widget an input event is for: the widget itself or its parent chain's,
// or the top-level widget of the window it arrives at first.
QWidget* WidgetOf(QObject* receiver) {
  if (auto* window = qobject_cast<QWindow*>(receiver)) {
    for (QWidget* top : QApplication::topLevelWidgets())
      if (top->windowHandle() == window) return top;
    return nullptr;
  }
  for (QObject* o = receiver; o != nullptr; o = o->parent())
    if (auto* widget = qobject_cast<QWidget*>(o)) return widget;
  return nullptr;
}

}  // namespace

void MarkAsWaitWindow(QWidget& window) { window.setProperty(kWaitWindowProperty, true); }

void InstallWaitWindowRule() {
  InputGate::SetWaitWindowRule([](QObject* receiver) {
    const QWidget* widget = WidgetOf(receiver);
    return widget != nullptr && widget->window()->property(kWaitWindowProperty).toBool();
  });
}

}  // namespace drivara2
