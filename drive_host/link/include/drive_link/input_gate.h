#pragma once
// While the tuning host waits on the drive, the window thread keeps its event
// loop running (receive notifications, ticks, painting), but user input must
// not start a handler inside the waiting one: a click whose handler
// exchanges with the drive, or a key that reaches a page the wait is about
// to hide, would run in the middle of another routine. So, while any wait
// holds the gate, clicks, keys, wheel turns and shortcuts reach only the
// wait's own windows (a busy dialog and its Cancel); all other input is held
// and delivered, in the order it came, when the last wait ends.
#include <cstddef>
#include <functional>

class QObject;

namespace drivara2 {

// The property that marks a top-level window as a wait's own (a busy
// dialog, the capture's wait, a page whose Stop ends its poll).
inline constexpr const char* kWaitWindowProperty = "drivara2WaitWindow";

class InputGate {
 public:
  // Decides whether input for `receiver` belongs to a window the wait itself
  // shows. The views set it (they know their windows); with none set, all
  // input is held.
  static void SetWaitWindowRule(std::function<bool(QObject* receiver)> rule);

  // Holds the gate for one wait; waits nest.
  class Hold {
   public:
    Hold();
    ~Hold();
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;
  };

  static bool Held();
  // Input events held so far by the waits now running.
  static std::size_t HeldEvents();
};

}  // namespace drivara2
