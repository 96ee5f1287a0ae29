#pragma once
// The motion window "frmMotion" without its widgets: the state of its
// controls and their handlers. Its values are the program's (line_move, jog,
// the settings, HomeSpeed and HomeOrder), so they outlive the window.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "movanta/motion_window_controls.h"
#include "movanta/program_state.h"

namespace movanta {

class Program;

// The number boxes, in the window's order.
enum class MotionBox {
  Speed,        // txtMotionSpeed
  DestX,        // txtDestinationX
  DestY,
  DestZ,
  Delay,        // txtDelay
  JogSpeed,     // txtSpdRatio
  JogDistance,  // txtOffset
  HomeSpeed0,   // txtHomeSpeed(0) .. (3)
  HomeSpeed1,
  HomeSpeed2,
  HomeSpeed3,
  AccTime,  // txtAccTime
  DecTime,  // txtDecTime
};
inline constexpr int kMotionBoxCount = 13;
inline MotionBox HomeSpeedBox(int axis) { return static_cast<MotionBox>(static_cast<int>(MotionBox::HomeSpeed0) + axis); }

// The lists.
enum class MotionList {
  JogMode,  // cboJogMode
  Axis,     // cboAxis
  HomeOrder0,  // cboHomeOrder(0) .. (3)
  HomeOrder1,
  HomeOrder2,
  HomeOrder3,
  CoordinateMode,     // cboCoordinateMode
  AccelerationCurve,  // cboAccelerationCurve
  DecelerationCurve,  // cboDecelerationCurve
};
inline constexpr int kMotionListCount = 9;
inline MotionList HomeOrderList(int axis) { return static_cast<MotionList>(static_cast<int>(MotionList::HomeOrder0) + axis); }

// A box's text colour: yellow on dark green, red over MaxSpeed.
enum class BoxColour { Yellow, Red };

struct MotionTextBox {
  std::string text;
  bool enabled = false;
  int max_length = 0;  // 0: no limit, until the first key press
  BoxColour colour = BoxColour::Yellow;
  std::string tool_tip;
  bool right_aligned = false;
};

struct MotionListBox {
  std::vector<std::string> items;
  std::vector<int> item_values;  // the entries' item data (the home orders')
  int index = -1;
  bool enabled = false;
  bool visible = true;
  std::string tool_tip;
};

struct ModeOptionControl {
  bool selected = false;
  bool enabled = false;
  std::string tool_tip;
};

struct JogButtonControl {
  bool enabled = true;
  std::string tool_tip;
};

// The Repeat check: two faces on one spot, face 1 (ticked) above face 0.
struct RepeatCheck {
  bool face0_visible = true;
  bool face1_visible = false;
  bool Ticked() const { return face1_visible; }
};

class MotionForm final : public MotionWindowControls {
 public:
  explicit MotionForm(Program& program);

  // Window load: values into the controls, coordinate mode and acceleration
  // settings to the library, the I/O window shown.
  void Load();

  // The options.
  void optGeneralMotion_Click();
  void optJog_Click();
  void optHome_Click();
  void ClickOption(ModeOption option);

  // A key typed into a box: false when the box drops it. Length and
  // selection are those of the box's text before the key.
  bool KeyPress(MotionBox box, char key, std::size_t length, std::size_t selected);
  // A box's text, by the operator or in code: a changed text runs the box's
  // change handler.
  void SetText(MotionBox box, const std::string& text);
  void LostFocus(MotionBox box);
  // A list's choice, by the operator or in code: runs the list's handler.
  void SelectIndex(MotionList list, int index);

  // chkRepeat press on either face.
  void chkRepeat_MouseDown();

  // The jog buttons: press, release, pointer move; a lost release (the
  // button lost the mouse without a release) ends the jog as a release.
  void JogDown(JogButton button);
  void JogUp(JogButton button);
  void JogMove(JogButton button);
  void JogLost(JogButton button);
  bool JogHeld() const { return held_.has_value(); }

  // The controls as the main window's buttons and timers reach them.
  std::string LineBoxText(LineBox box) const override { return Box(BoxOf(box)).text; }
  void SetLineBoxText(LineBox box, const std::string& text) override { SetText(BoxOf(box), text); }
  bool RepeatFaceVisible(RepeatFace face) const override;
  void SetRepeatFaceVisible(RepeatFace face, bool visible) override;
  std::string HomeSpeedText(int axis) const override { return Box(HomeSpeedBox(axis)).text; }
  void SetHomeSpeedText(int axis, const std::string& text) override { SetText(HomeSpeedBox(axis), text); }
  void SetHomeSpeedEnabled(int axis, bool enabled) override { MutableBox(HomeSpeedBox(axis)).enabled = enabled; }
  void SelectHomeOrderEntry(int axis, int entry) override { SelectIndex(HomeOrderList(axis), entry); }
  void SetHomeOrderEnabled(int axis, bool enabled) override { MutableList(HomeOrderList(axis)).enabled = enabled; }
  bool OptionEnabled(ModeOption o) const override { return Option(o).enabled; }
  void SetOptionEnabled(ModeOption o, bool enabled) override { MutableOption(o).enabled = enabled; }
  void SetJogButtonEnabled(JogButton button, bool enabled) override;

  const MotionTextBox& Box(MotionBox box) const { return boxes_[static_cast<std::size_t>(box)]; }
  const MotionListBox& List(MotionList list) const { return lists_[static_cast<std::size_t>(list)]; }
  const ModeOptionControl& Option(ModeOption option) const { return options_[static_cast<std::size_t>(option)]; }
  const JogButtonControl& Jog(JogButton button) const { return jog_[static_cast<std::size_t>(button)]; }
  const RepeatCheck& Repeat() const { return repeat_; }
  bool AccelerationGroupEnabled() const { return acceleration_enabled_; }
  bool CoordinateCaptionEnabled() const { return coordinate_caption_enabled_; }
  bool Loaded() const { return loaded_; }

  // Status lines A and B of the home speed check.
  static std::string HomeSpeedZeroLine(int axis);
  static std::string HomeSpeedNoNumberLine(int axis);
  // The speed a jog or home speed box was held to, and why.
  static std::string SpeedLimitedLine(MotionBox box, std::int32_t limit, const char* limit_name);

 private:
  MotionTextBox& MutableBox(MotionBox b) { return boxes_[static_cast<std::size_t>(b)]; }
  MotionListBox& MutableList(MotionList l) { return lists_[static_cast<std::size_t>(l)]; }
  ModeOptionControl& MutableOption(ModeOption o) { return options_[static_cast<std::size_t>(o)]; }
  JogButtonControl& MutableJog(JogButton b) { return jog_[static_cast<std::size_t>(b)]; }

  void BoxChanged(MotionBox box);
  void LineBoxChanged(MotionBox box, const std::string& text);
  void SpeedBoxChanged(MotionBox box, const std::string& text);
  void TimeBoxChanged(MotionBox box, const std::string& text);
  void Rewrite(MotionBox b, const std::string& text) { MutableBox(b).text = text; }
  void ListChanged(MotionList list);
  void HomeSpeedCheck(int axis);
  void EnableAccelerationGroup(bool enabled);
  void SetJogControlsEnabled(bool enabled);
  void SetHomeControlsEnabled(bool enabled);
  void SetLineBoxesEnabled(bool enabled);
  void ShowRepeatFace0();
  void SetRepeatFaces(bool face0_visible, bool face1_visible);
  void SetJogButtonsEnabled(bool enabled);
  // HomeOrder(i) into the home controls, as the home mode shows them.
  void ShowHomeOrders();
  static MotionBox BoxOf(LineBox box);
  void StartJog(JogButton button);
  void EndJog(JogButton button);

  Program& program_;
  std::array<MotionTextBox, kMotionBoxCount> boxes_;
  std::array<MotionListBox, kMotionListCount> lists_;
  std::array<ModeOptionControl, 3> options_;
  std::array<JogButtonControl, 2> jog_;
  RepeatCheck repeat_;
  bool acceleration_enabled_ = true;
  bool coordinate_caption_enabled_ = true;
  bool loaded_ = false;
  std::optional<JogButton> held_;  // the jog button pressed and not yet released
};

}  // namespace movanta
