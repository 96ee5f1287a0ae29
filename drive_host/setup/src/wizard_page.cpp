/*
 * Gives the wizard's pages their common parts: refusing work while parameters are not loaded,
 * asking yes or no, exchanging one command with the drive and closing with a direction. A page
 * calls Exchange and, if it succeeds, takes the values from ReplyElements.
 */
#include "drive_setup/wizard_page.h"

#include "drive_setup/parameter_page.h"

namespace drivara2::setup {

using platform::ui::MessageIcon;

WizardPage::WizardPage(Drivara2Host& host, std::string name, std::string caption)
    : host_(host), name_(std::move(name)) {
  form_.caption = std::move(caption);
}

WizardPage::~WizardPage() = default;

TextColour WizardPage::Colour(std::string_view label) const {
  const auto it = colours_.find(label);
  return it == colours_.end() ? TextColour::kButtonText : it->second;
}

// A page that has already unloaded never reports itself busy.
bool WizardPage::Form_Unload() { return !unloaded_ && Busy(); }

bool WizardPage::RefusedNotLoaded() {
  if (host_.ParametersLoaded != kFalse) return false;
  host_.Box(kReloadMessage, MessageIcon::Exclamation);
  return true;
}

bool WizardPage::Confirmed(std::string_view question) {
  return host_.Box(question, MessageIcon::Exclamation, platform::ui::MessageButtons::YesNo) ==
         platform::ui::MessageAnswer::Yes;
}

// Adds the CR to the keyword and leaves the outcome in ExchangeResult as well, 0 for good and -1
// for failed.
bool WizardPage::Exchange(std::string_view keyword, std::int16_t timeout) {
  ExchangeResult = 0;
  const std::string line = std::string(keyword) + "\r";
  if (host_.ExchangeTaken(line, host_.link().Exchange(line, timeout, PageWait()))) return true;
  ExchangeResult = -1;
  return false;
}

// Works on the link's latest reply, so call it before another exchange replaces that text.
ParameterGroup WizardPage::ReplyElements() const {
  const std::string& reply = host_.link().ReplyText();
  // A reply too short for its CR LF reads as the empty text.
  return SplitAtBlanks(reply.size() >= 2 ? std::string_view(reply).substr(0, reply.size() - 2) : std::string_view());
}

void WizardPage::SetEnabled(bool enabled) {
  form_.enabled = enabled;
  Changed();
}

void WizardPage::Unload(WizardMove move) {
  // The direction and the flag are set before the callback, so its handler can already rely on
  // both.
  move_ = move;
  unloaded_ = true;
  if (on_unload) on_unload();
}

void WizardPage::Changed() {
  if (on_changed) on_changed();
}

}  // namespace drivara2::setup
