/*
 * Two in-memory window doubles let tests drive a Program without Qt widgets. Text, visibility and
 * enabled flags written through the overridden setters land in public arrays and a map, which a
 * test reads directly. Data also flows the other way: a home speed, a home order entry or a ticked
 * repeat goes on into the Program, so a test can act as the operator. The lamp double has no such
 * way back and only keeps the last state it was told. Enum values and axis numbers serve directly
 * as array positions.
 */
#pragma once
// Stand-ins for the motion window's and the I/O window's models: they keep
// what the program shows on them, and the home group's boxes and lists store
// into the program as the window's change rules do.
#include <array>
#include <map>
#include <string>

#include "movanta/io_status_lamps.h"
#include "movanta/motion_window_controls.h"
#include "movanta/program.h"

namespace movanta_test {

class MotionControlsDouble final : public movanta::MotionWindowControls {
 public:
  explicit MotionControlsDouble(movanta::Program& program) : program_(program) {}

  std::string LineBoxText(movanta::LineBox box) const override { return line_boxes.at(box); }
  void SetLineBoxText(movanta::LineBox box, const std::string& text) override { line_boxes[box] = text; }
  bool RepeatFaceVisible(movanta::RepeatFace face) const override { return repeat_faces[Index(face)]; }
  void SetRepeatFaceVisible(movanta::RepeatFace face, bool visible) override { repeat_faces[Index(face)] = visible; }
  std::string HomeSpeedText(int axis) const override { return home_speed_text[Index(axis)]; }
  void SetHomeSpeedText(int axis, const std::string& text) override {
    home_speed_text[Index(axis)] = text;
    // Empty text clears the box but leaves the program's speed as it was. Other text must start
    // with a number, since std::stoi throws on anything else.
    if (!text.empty()) program_.Homing().SetSpeed(axis, std::stoi(text));
  }
  void SetHomeSpeedEnabled(int axis, bool enabled) override { home_speed_enabled[Index(axis)] = enabled; }
  void SelectHomeOrderEntry(int axis, int entry) override {
    home_order_entry[Index(axis)] = entry;
    // Entry 0 means the axis is not homed, and the entries after it are shifted down by one: entry
    // 1 gives order 0, entry 4 gives order 3. The speed box below is enabled just for an axis that
    // has an order.
    program_.Homing().SetOrder(axis, entry == 0 ? movanta::kNotHomed : entry - 1);
    home_speed_enabled[Index(axis)] = entry != 0;
  }
  void SetHomeOrderEnabled(int axis, bool enabled) override { home_order_enabled[Index(axis)] = enabled; }
  bool OptionEnabled(movanta::ModeOption option) const override { return options_enabled[Index(option)]; }
  void SetOptionEnabled(movanta::ModeOption option, bool enabled) override { options_enabled[Index(option)] = enabled; }
  void SetJogButtonEnabled(movanta::JogButton button, bool enabled) override { jog_enabled[Index(button)] = enabled; }

  // The ticked Repeat check, as the window shows it after a press in line mode.
  void TickRepeat(bool ticked) {
    // Index 0 holds the unticked face and index 1 the ticked one, so TickRepeat(true) leaves
    // {false, true}.
    repeat_faces = {!ticked, ticked};
    program_.LineMove().SetRepeat(ticked);
  }

  // LineBoxText reads with at(), which throws for a box without an entry, so the boxes start here
  // with "0".
  std::map<movanta::LineBox, std::string> line_boxes{{movanta::LineBox::DestinationX, "0"},
                                                      {movanta::LineBox::DestinationY, "0"},
                                                      {movanta::LineBox::DestinationZ, "0"},
                                                      {movanta::LineBox::Speed, "0"},
                                                      {movanta::LineBox::Delay, "0"}};
  std::array<bool, 2> repeat_faces{true, false};
  std::array<std::string, movanta::kAxes> home_speed_text{"300", "300", "300", "300"};
  std::array<bool, movanta::kAxes> home_speed_enabled{};
  std::array<int, movanta::kAxes> home_order_entry{};
  std::array<bool, movanta::kAxes> home_order_enabled{};
  std::array<bool, 3> options_enabled{true, true, true};
  std::array<bool, 2> jog_enabled{true, true};

 private:
  template <typename T>
  static std::size_t Index(T value) {
    return static_cast<std::size_t>(value);
  }
  // Held by reference: the Program must outlive this double.
  movanta::Program& program_;
};

class IoLampsDouble final : public movanta::IoStatusLamps {
 public:
  void ShowLimitSwitch(movanta::LimitSide side, int axis, bool active) override {
    (side == movanta::LimitSide::Positive ? positive : negative)[static_cast<std::size_t>(axis)] = active;
  }
  void ShowHomeSensor(int axis, bool active) override { home_sensor[static_cast<std::size_t>(axis)] = active; }
  void ShowEmergencyStop(bool active) override { emergency_stop = active; }
  // Each picture is kept on its own. Showing one does not hide another, so the caller has to hide
  // the old picture itself.
  void SetHomeLampVisible(movanta::HomeLamp lamp, bool visible) override {
    home_lamp[static_cast<std::size_t>(lamp)] = visible;
  }
  // The "Home Finish" lamp's pictures 0..3 as shown (index 2 is unused).
  bool HomeLampShows(movanta::HomeLamp lamp) const { return home_lamp[static_cast<std::size_t>(lamp)]; }

  std::array<bool, movanta::kAxes> positive{};
  std::array<bool, movanta::kAxes> negative{};
  std::array<bool, movanta::kAxes> home_sensor{};
  bool emergency_stop = false;
  std::array<bool, 4> home_lamp{false, false, false, true};  // ledHome(3) at design
};

}  // namespace movanta_test
