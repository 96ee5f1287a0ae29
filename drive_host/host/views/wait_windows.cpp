#include "wait_windows.h"

#include <QApplication>
#include <QVariant>
#include <QWidget>
#include <QWindow>

#include "input_gate.h"

namespace drivara2 {
namespace {

// The window of a widget; a popup (a menu, a list's drop-down) is part of
// the window it opened from.
QWidget* WindowOf(QWidget* widget) {
  QWidget* window = widget->window();
  while (window->windowType() == Qt::Popup && window->parentWidget() != nullptr)
    window = window->parentWidget()->window();
  return window;
}

// The top-level widget an input event is for: the window of the widget it
// is for, or of the native window it arrives at first.
QObject* TopLevelOf(QObject* receiver) {
  if (auto* native = qobject_cast<QWindow*>(receiver)) {
    for (QWidget* top : QApplication::topLevelWidgets())
      if (top->windowHandle() == native) return WindowOf(top);
    return nullptr;
  }
  for (QObject* o = receiver; o != nullptr; o = o->parent())
    if (o->isWidgetType()) return WindowOf(static_cast<QWidget*>(o));
  return nullptr;
}

}  // namespace

void MarkAsWaitWindow(QWidget& window) { window.setProperty(kWaitWindowProperty, true); }

void InstallWaitWindowRule() {
  InputGate::SetWindows({
      .window_of = TopLevelOf,
      .is_wait_window = [](QObject* window) { return window->property(kWaitWindowProperty).toBool(); },
      .is_modal = [](QObject* window) { return window->isWidgetType() && static_cast<QWidget*>(window)->isModal(); },
  });
}

}  // namespace drivara2
