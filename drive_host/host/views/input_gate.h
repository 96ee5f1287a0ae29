#pragma once
// While the tuning host waits on the drive (a LinkWait), the window thread
// keeps its event loop running (receive notifications, ticks, painting), but
// user input must
// not start a handler inside the waiting one: a click whose handler
// exchanges with the drive, or a key that reaches a page the wait is about
// to hide, would run in the middle of another routine. Nor may it act later:
// the operator made it on a greyed window, so it is dropped, as a disabled
// window drops it. While any wait holds the gate, clicks, keys, wheel turns
// and shortcuts reach only
// - the wait's own windows (a busy dialog and its Cancel, the capture's
//   "Notice"), and
// - a modal window opened while the innermost wait runs (a message box or a
//   file dialog a handler inside the wait shows), which must be answerable.
// Qt's own modality does the rest: a wait's modal dialog blocks the other
// windows, and a window a handler disables drops input and lets its buttons up.
#include <functional>

#include "drive_setup/wait_window.h"

class QObject;

namespace drivara2 {

class InputGate {
 public:
  // What the gate asks of the windows; the views set it (they know their
  // windows). With none set, all input is dropped while a wait runs.
  struct Windows {
    // The top-level window that input for `receiver` is for (a popup counts
    // as the window it opened from); nullptr when there is none.
    std::function<QObject*(QObject* receiver)> window_of;
    // A wait's own window: it takes input while any wait runs.
    std::function<bool(QObject* window)> is_wait_window;
    // A modal window: it takes input when the innermost wait opened it.
    std::function<bool(QObject* window)> is_modal;
  };
  // Also has the gate follow the link's waits.
  static void SetWindows(Windows windows);

  // A wait holds the gate.
  static bool Held();
};

}  // namespace drivara2
