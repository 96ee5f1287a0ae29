#pragma once
// A group's command queue has one producer at a time: a caller that queues
// (or hands the cycle a pulse jog) holds the group's posters lock from reading
// the group's target and next index to writing them back. The cycle never
// waits for it: on the cycle's own thread (a routine queueing) the lock is
// only tried.
#include <mutex>

namespace pelmor {

class PostersLock {
 public:
  explicit PostersLock(int group);
  // False on the cycle's thread while a caller holds the group's lock.
  bool Held() const { return lock_.owns_lock(); }

 private:
  std::unique_lock<std::mutex> lock_;
};

}  // namespace pelmor
