/*
 * Counts nested waits and tells one shared listener when each begins and ends, inner ones
 * included.
 */
#include "drive_link/link_wait.h"

#include <utility>

namespace drivara2 {
namespace {

// Waits run on the window thread only.
struct Waits {
  int depth = 0;
  LinkWait::Listener listener;
};

Waits& TheWaits() {
  static Waits waits;
  return waits;
}

}  // namespace

void LinkWait::Listen(Listener listener) { TheWaits().listener = std::move(listener); }

LinkWait::Scope::Scope() {
  Waits& waits = TheWaits();
  ++waits.depth;
  // The count changes before either callback, so Running() is true in began and false in the
  // outermost ended.
  if (waits.listener.began) waits.listener.began();
}

LinkWait::Scope::~Scope() {
  Waits& waits = TheWaits();
  --waits.depth;
  if (waits.listener.ended) waits.listener.ended();
}

bool LinkWait::Running() { return TheWaits().depth > 0; }

}  // namespace drivara2
