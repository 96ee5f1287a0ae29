#include "movanta/library_messages.h"

#include "platform/message_sink.h"

namespace movanta {

// The libraries report only while the caller's thread is inside one of
// their calls (opening the cards), so the message is shown right there.
LibraryMessages::LibraryMessages(platform::ui::MessageService& messages) {
  platform::SetMessageSink([&messages](const std::string& caption, const std::string& text) {
    messages.Show({.text = text, .caption = caption, .icon = platform::ui::MessageIcon::Critical});
  });
}

LibraryMessages::~LibraryMessages() { platform::SetMessageSink({}); }

}  // namespace movanta
