#pragma once
// Where library message boxes go. Libraries without a window of their own
// (the card driver, the motion library) report through here; a program with a
// UI installs a sink that shows a dialog, tests install one that records.
#include <functional>
#include <string>

namespace platform {

using MessageSink = std::function<void(const std::string& caption, const std::string& text)>;

// Shows one message with an OK button. Without an installed sink the caption
// and text go to stderr.
void ShowMessage(const std::string& caption, const std::string& text);

// Installs a sink; an empty function restores the stderr default.
void SetMessageSink(MessageSink sink);

}  // namespace platform
