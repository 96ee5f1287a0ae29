#pragma once
// The machine-parameter window "frmParameter" without its widgets: the state
// of its controls and their handlers. The values it edits are the program's;
// closing the window loses only this control state.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "movanta/button_state.h"
#include "movanta/program_state.h"
#include "movanta/settings.h"

namespace movanta {

class Program;

// The per-axis lists, in the order the window fills them.
enum class ListKind { OverTravelUp, OverTravelDown, EncoderType, PulseMode, PulseWidth, HomeType, SensorMode, FindHome, LeftHome };
inline constexpr int kListKinds = 9;

enum class BoxKind { MaxSpeed, HighLimit, LowLimit };

// Faces of a check picture: four pictures on one spot, one shown.
enum class CheckFace { Unchecked = 0, UncheckedHover = 1, CheckedHover = 2, Checked = 3 };

struct ListControl {
  std::vector<std::string> items;
  int index = -1;
  bool enabled = true;
};

struct NumberBox {
  std::string text;
  bool enabled = true;
  int max_length = 0;  // 0: no limit, until the first key press
};

struct OptionControl {
  bool selected = false;
  bool enabled = true;
};

struct AxisControls {
  std::array<ListControl, kListKinds> lists;
  NumberBox high_limit{"0"};
  NumberBox low_limit{"0"};
  CheckFace ab_swap = CheckFace::Unchecked;
  bool ab_swap_caption_enabled = true;
  CheckFace software_limit = CheckFace::Unchecked;
  bool limit_check_frame_enabled = true;  // FrameLimitChk(i)
  OptionControl direction;                 // chkDirection(i)
  OptionControl no_direction;              // chkNoDirection(i)
};

// The pulse-width codes of the list's entries.
inline constexpr std::array<std::int16_t, 5> kPulseWidthCodes = {12, 24, 40, 80, 120};

class ParameterForm {
 public:
  explicit ParameterForm(Program& program);

  // Window load: sizes, values into the controls.
  void Load();
  void Show() { visible_ = true; }
  bool Visible() const { return visible_; }
  void Hide() { visible_ = false; }

  const AxisControls& Axis(int axis) const { return axes_[static_cast<std::size_t>(axis)]; }
  const ListControl& List(ListKind kind, int axis) const;
  const NumberBox& Box(BoxKind kind, int axis = 0) const;
  int Tab() const { return tab_; }
  void SelectTab(int tab) { tab_ = tab; }
  bool ApplyPressedLook() const { return apply_border_; }
  ButtonControl& CopyButton() { return copy_button_; }

  // A list's choice, by the operator or in code: runs the list's handler.
  void SelectIndex(ListKind kind, int axis, int index);
  // Puts an axis's limits and list choices into its boxes and lists (their
  // handlers store them); the pulse width is not among them.
  void ShowAxisValues(int axis, const Settings& values);
  // Selects the entry of a stored value; a value outside the list selects
  // the key's default instead (which its handler then stores).
  void SelectValue(ListKind kind, int axis, int value);
  // A box's text, by the operator or in code: a changed text runs the
  // box's change handler.
  void SetText(BoxKind kind, int axis, const std::string& text);
  // A key typed into a box: false when the box drops it. Length and
  // selection are those of the box's text before the key.
  bool KeyPress(BoxKind kind, int axis, char key, std::size_t length, std::size_t selected);

  // Check pictures and options.
  void ClickABPhase(int axis);
  void PressSoftwareLimitCheck(int axis);
  void SoftwareLimitCheckMove(int axis);
  void FrameMove();
  void ClickDirection(int axis);
  void ClickNoDirection(int axis);

  // The apply picture "CmdParaSetting".
  void ApplyDown();
  void ApplyUp();
  // The Copy button "picCmdCopy" (a gray face takes no input).
  void CopyButtonDown();
  void CopyButtonUp();

 private:
  AxisControls& Controls(int axis) { return axes_[static_cast<std::size_t>(axis)]; }
  NumberBox& MutableBox(BoxKind kind, int axis);
  void BoxChanged(BoxKind kind, int axis);
  void ListChanged(ListKind kind, int axis);
  std::int16_t& ListValue(ListKind kind, int axis);
  void SelectPulseWidth(int axis, bool replace_unknown);
  void ShowABSwap(int axis);
  void ShowSoftwareLimit(int axis);
  void SelectCheckMode(int axis);
  void SetSoftwareLimit(int axis, bool on);
  void Copy();

  Program& program_;
  std::array<AxisControls, kAxes> axes_;
  NumberBox max_speed_{"5000000"};
  int tab_ = 0;
  bool visible_ = false;
  bool apply_border_ = false;
  ButtonControl copy_button_;
};

// The software over-travel check flag of an axis (CheckOTX .. CheckOTU).
std::int32_t& SoftwareLimitFlag(Settings& settings, int axis);

}  // namespace movanta
