#pragma once
// One setup page as a plain C++ model over its description: it fills its
// controls from the parameter table, checks an entry when a box loses the
// focus, writes its groups to the drive on OK and refuses to close while a
// write waits. The Qt view mirrors form() and hands the operator's actions
// here; tests drive it without a screen.
#include <functional>
#include <string>

#include "drivara2_host/drivara2_host.h"
#include "drivara2_host/form_state.h"
#include "drive_setup/page_description.h"

namespace drivara2::setup {

inline constexpr std::string_view kReloadMessage =
    "Please close this window and reload parameters from KERV once.";
inline constexpr std::string_view kMotorTypes[] = {"VOLQX1", "VOLQX2", "VOLQX3", "Unknown Type"};
inline constexpr int kUnknownMotorType = 3;

class ParameterPage {
 public:
  ParameterPage(const PageDescription& description, Drivara2Host& host);

  const PageDescription& description() const { return description_; }
  // The page's controls: box texts, option and check box values (1 selected
  // or checked, 0 not, 2 greyed), the motor-type list, enabled states.
  FormState& form() { return form_; }

  void Form_Load();
  void GotFocus(const std::string& control);
  void LostFocus(const std::string& control);
  // An option chosen by keyboard: selected, nothing else follows.
  void SelectOption(const std::string& option);
  // The mouse released over an option: selected, and on the pulse page the
  // Advanced button follows the mode.
  void OptionMouseUp(const std::string& option);
  // The OK button, however pressed: the box holding the focus is checked
  // first.
  void Ok();
  // True when the close is refused (a write is waiting).
  bool Form_Unload();
  bool Busy() const { return !form_.enabled; }
  // The box that holds the focus, empty for none.
  const std::string& Focused() const { return focused_; }
  // The page closed itself (the motor-type dialog inside the axis-direction
  // procedure).
  bool Unloaded() const { return unloaded_; }

  // The view re-reads form(); the page asks to be closed.
  std::function<void()> on_changed;
  std::function<void()> on_unload;

 private:
  const std::string* Element(const std::string& group, int element) const;
  void LoadMotorType();
  void LoadCheckBits(const BoundCheckBits& bits);
  void CopyGroup(const std::string& group);
  bool SoftLimitsRefused(const std::vector<std::string>& before);
  void ApplyPowerOnDefault();
  // Writes the group; false when the drive did not take it (said once).
  bool SendGroup(const GroupWrite& write);
  void FollowUp();
  void ReadStandAloneFeed();
  void OkMotorType();
  void SetEnabled(bool enabled);
  void Changed();
  void Unload();

  const PageDescription& description_;
  Drivara2Host& host_;
  FormState form_;
  std::string focused_;
  double focus_value_ = 0;
  bool unloaded_ = false;
};

}  // namespace drivara2::setup
