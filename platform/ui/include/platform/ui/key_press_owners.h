#pragma once
// A key's release belongs to the control that took its press. The Return
// that closes a message box on its press is let go over the control that has
// the focus again; that release is no key for it, and a control that acts on
// a key's release (a box that commits on Enter) asks here first.
#include <QEvent>
#include <QKeyEvent>
#include <QObject>
#include <QPointer>
#include <iterator>
#include <map>

namespace platform::ui {

class KeyPressOwners {
 public:
  // A press is noted for `control`; a release is `control`'s when it took
  // the press. Other events are nobody's business here: true.
  bool Owns(QObject* control, const QEvent& event) {
    if (event.type() != QEvent::KeyPress && event.type() != QEvent::KeyRelease) return true;
    const auto& key = static_cast<const QKeyEvent&>(event);
    if (event.type() == QEvent::KeyPress) {
      pressed_in_[key.key()] = control;
      return true;
    }
    const auto it = pressed_in_.find(key.key());
    const bool owns = it != pressed_in_.end() && it->second == control;
    if (it != pressed_in_.end() && !key.isAutoRepeat()) pressed_in_.erase(it);
    return owns;
  }

  // The control lost the focus: a key pressed in it and let go elsewhere is
  // no longer its.
  void Left(const QObject* control) {
    for (auto it = pressed_in_.begin(); it != pressed_in_.end();)
      it = it->second == control ? pressed_in_.erase(it) : std::next(it);
  }

 private:
  std::map<int, QPointer<QObject>> pressed_in_;
};

}  // namespace platform::ui
