#pragma once
// What the three pages of the initialisation wizard share: the page's own
// exchange with the drive (the page disabled around it, no busy dialog), the
// reply read into a group, the loaded check, a close refused while an
// exchange waits, and where the operator asked to go when the page ended.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "drivara2_host/drivara2_host.h"
#include "drivara2_host/form_state.h"
#include "drive_setup/reply_element.h"
#include "drive_setup/text_colour.h"

namespace drivara2::setup {

// Where the wizard goes when a page has ended.
enum class WizardMove { kClose, kNext, kPrevious };

// Time-outs of the wizard's exchanges, in seconds; each exchange sets its own.
inline constexpr std::int16_t kLongProcedureSeconds = 60;  // "CL", "NP"
inline constexpr std::int16_t kReadSeconds = 10;           // "NN0".."NN5", "NPS", "FF", "LNS"

class WizardPage {
 public:
  WizardPage(Drivara2Host& host, std::string name, std::string caption);
  virtual ~WizardPage();
  WizardPage(const WizardPage&) = delete;
  WizardPage& operator=(const WizardPage&) = delete;

  const std::string& name() const { return name_; }
  FormState& form() { return form_; }
  TextColour Colour(std::string_view label) const;

  virtual void Form_Load() = 0;
  // True when the close is refused (an exchange is waiting).
  bool Form_Unload();
  bool Busy() const { return !form_.enabled; }
  bool Unloaded() const { return unloaded_; }
  WizardMove Move() const { return move_; }
  void SetEnabled(bool enabled);
  // The outcome of the page's last exchange: 0 the drive took it, -1 not.
  std::int16_t ExchangeResult = 0;

  // The view re-reads form(); the page asks to be closed.
  std::function<void()> on_changed;
  std::function<void()> on_unload;

 protected:
  friend class PageDisabled;
  Drivara2Host& host() { return host_; }
  // Not loaded: the reload box, and true.
  bool RefusedNotLoaded();
  // The Yes/No question of a step not done yet; true for Yes.
  bool Confirmed(std::string_view question);
  // One exchange; false when it did not go through, said once: a refusal
  // in a box naming the line, a time-out or a dead line in the
  // communication error box with the main window's state reset.
  bool Exchange(std::string_view keyword, std::int16_t timeout);
  // The last reply without its CR LF, split at single blanks.
  ParameterGroup ReplyElements() const;
  void SetColour(const std::string& label, TextColour colour) { colours_[label] = colour; }
  // Ends the page; the wizard then goes where `move` says.
  void Unload(WizardMove move);
  void Changed();

 private:
  Drivara2Host& host_;
  std::string name_;
  FormState form_;
  std::map<std::string, TextColour, std::less<>> colours_;
  bool unloaded_ = false;
  WizardMove move_ = WizardMove::kClose;
};

// Disables the page for a handler's exchanges and enables it again however
// the handler ends; the handler is one action on the link, so that a line
// lost between two of its exchanges ends it.
class PageDisabled {
 public:
  explicit PageDisabled(WizardPage& page) : page_(page), action_(page.host().link()) { page_.SetEnabled(false); }
  ~PageDisabled() { page_.SetEnabled(true); }
  PageDisabled(const PageDisabled&) = delete;
  PageDisabled& operator=(const PageDisabled&) = delete;

 private:
  WizardPage& page_;
  DriveLink::Action action_;
};

}  // namespace drivara2::setup
