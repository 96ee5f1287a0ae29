#pragma once
// While it lives, the libraries' messages (platform::ShowMessage) are shown
// through the program's message service.
#include "platform/ui/message_service.h"

namespace movanta {

class LibraryMessages {
 public:
  explicit LibraryMessages(platform::ui::MessageService& messages);
  ~LibraryMessages();
  LibraryMessages(const LibraryMessages&) = delete;
  LibraryMessages& operator=(const LibraryMessages&) = delete;
};

}  // namespace movanta
