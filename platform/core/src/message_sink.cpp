/*
 * Hands each message to the installed sink, or to stderr when there is none, with one mutex
 * guarding the sink.
 */
#include "platform/message_sink.h"

#include <cstdio>
#include <mutex>

namespace platform {
namespace {
std::mutex& SinkMutex() {
  static std::mutex m;
  return m;
}
MessageSink& Sink() {
  static MessageSink sink;
  return sink;
}
}  // namespace

void ShowMessage(const std::string& caption, const std::string& text) {
  MessageSink sink;
  {
    // Copied out and called after the lock is released, so a sink may itself call ShowMessage or
    // SetMessageSink without deadlock.
    std::lock_guard lock(SinkMutex());
    sink = Sink();
  }
  if (sink) {
    sink(caption, text);
    return;
  }
  std::fprintf(stderr, "[%s] %s%s", caption.c_str(), text.c_str(),
               (!text.empty() && text.back() == '\n') ? "" : "\n");
}

void SetMessageSink(MessageSink sink) {
  std::lock_guard lock(SinkMutex());
  Sink() = std::move(sink);
}

}  // namespace platform
