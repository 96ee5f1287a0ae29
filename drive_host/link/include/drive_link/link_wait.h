#pragma once
// When the tuning host waits on the drive. The window thread keeps its event
// loop running meanwhile (receive notifications, ticks, painting); what the
// program's windows do with the operator's input during a wait is theirs to
// decide. The link only says that a wait begins and that it ends; waits nest.
#include <functional>

namespace drivara2 {

class LinkWait {
 public:
  // Told as each wait, nested or not, begins and ends.
  struct Listener {
    std::function<void()> began;
    std::function<void()> ended;
  };
  static void Listen(Listener listener);

  // One wait, for as long as it lives.
  class Scope {
   public:
    Scope();
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
  };

  // A wait is running.
  static bool Running();
};

}  // namespace drivara2
