/*
 * Takes a group's posters mutex, waiting for it only off the cycle's thread.
 */
#include "posters.h"

#include "library_state.h"
#include "waits.h"

namespace pelmor {

PostersLock::PostersLock(int group) : lock_(L().posters[group], std::defer_lock) {
  if (OnCycleThread()) lock_.try_lock();
  else lock_.lock();
}

}  // namespace pelmor
