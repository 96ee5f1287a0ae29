#pragma once
// While the tuning host waits on the drive, the window thread keeps its event
// loop running (receive notifications, ticks, painting), but user input must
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
#include <functional>

class QObject;

namespace drivara2 {

// The property that marks a top-level window as a wait's own (a busy
// dialog, the capture's wait, a page whose Stop ends its poll).
inline constexpr const char* kWaitWindowProperty = "drivara2WaitWindow";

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
  static void SetWindows(Windows windows);

  // Holds the gate for one wait; waits nest.
  class Hold {
   public:
    Hold();
    ~Hold();
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;
  };

  static bool Held();
};

}  // namespace drivara2
