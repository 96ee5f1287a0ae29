#pragma once
// The one message path of a program with windows: libraries report through
// the process's message sink (platform::ShowMessage), windows through a
// MessageService. A program installs one route on its window thread, and
// from then on every library message is an ordinary box of its service,
// which tests script like any other.
#include <memory>

#include "platform/ui/message_service.h"

namespace platform::ui {

// While it lives, platform::ShowMessage(caption, text) is shown through
// `service` as a box with an OK button and no icon (as the libraries' own
// boxes are), on the thread that made the route (the window thread); the
// call returns once the box is answered. A message raised on another thread
// (a card's interrupt thread, say) is queued to the window thread and shown
// there when its event loop runs; the raising thread does not wait for it.
// Destroying the route restores the default sink; messages still queued
// then are dropped. Make and destroy it on the window thread.
class SinkMessageRoute {
 public:
  explicit SinkMessageRoute(MessageService& service);
  ~SinkMessageRoute();
  SinkMessageRoute(const SinkMessageRoute&) = delete;
  SinkMessageRoute& operator=(const SinkMessageRoute&) = delete;

 private:
  struct Shared;  // what the installed sink reaches, shared with it
  std::shared_ptr<Shared> shared_;
};

}  // namespace platform::ui
