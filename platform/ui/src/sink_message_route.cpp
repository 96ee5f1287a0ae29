#include "platform/ui/sink_message_route.h"

#include <QMetaObject>
#include <QObject>
#include <QThread>
#include <mutex>

#include "platform/message_sink.h"

namespace platform::ui {

// The sink is copied out of the process's slot before it is called, so a
// thread may still run it after the route is gone: everything it touches
// lives here, and `window` is cleared under the lock before the route's
// object goes.
struct SinkMessageRoute::Shared {
  std::mutex lock;
  QObject* window = nullptr;  // lives on the window thread; its queued calls die with it
  MessageService* service = nullptr;
};

namespace {

Message LibraryMessage(const std::string& caption, const std::string& text) {
  return Message{text, caption, MessageIcon::None, MessageButtons::Ok};
}

}  // namespace

SinkMessageRoute::SinkMessageRoute(MessageService& service) : shared_(std::make_shared<Shared>()) {
  shared_->window = new QObject;
  shared_->service = &service;
  platform::SetMessageSink([shared = shared_](const std::string& caption, const std::string& text) {
    std::unique_lock guard(shared->lock);
    if (!shared->window) return;  // the route is gone
    if (QThread::currentThread() == shared->window->thread()) {
      MessageService* service = shared->service;
      guard.unlock();  // the box runs its own event loop
      service->Show(LibraryMessage(caption, text));
      return;
    }
    QMetaObject::invokeMethod(
        shared->window,
        [shared, message = LibraryMessage(caption, text)] {
          // Runs on the window thread, where the route is destroyed too.
          MessageService* service = nullptr;
          {
            std::lock_guard inner(shared->lock);
            if (shared->window) service = shared->service;
          }
          if (service) service->Show(message);
        },
        Qt::QueuedConnection);
  });
}

SinkMessageRoute::~SinkMessageRoute() {
  platform::SetMessageSink({});
  QObject* window = nullptr;
  {
    std::lock_guard guard(shared_->lock);
    window = shared_->window;
    shared_->window = nullptr;
    shared_->service = nullptr;
  }
  delete window;  // drops the calls still queued to it
}

}  // namespace platform::ui
