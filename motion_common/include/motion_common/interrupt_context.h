#pragma once
// Which thread is running card callbacks right now.
//
// A library wait that is called from inside a callback must not sleep on the
// thread that runs the cycle, or the cycle it waits for never comes: it runs
// the service step inline instead. This is decided per thread: only the thread
// that is running the callbacks of card-list position 0 (where the cycle runs)
// serves inline; every other thread waits as usual, so no second thread ever
// runs the cycle's work in parallel with it.
namespace motion_common {

class CallbackScope {
 public:
  explicit CallbackScope(int listPosition);
  ~CallbackScope();
  CallbackScope(const CallbackScope&) = delete;
  CallbackScope& operator=(const CallbackScope&) = delete;

 private:
  bool cyclePosition_;
};

// This thread is inside a callback of the cycle's card: waits serve the cycle inline.
bool InInterrupt();
// This thread is inside a callback of any card.
bool OnInterruptThread();

}  // namespace motion_common
