#pragma once
// The I/O window "frmIOStatus" without its widgets: lamps for the outputs
// the operator switches (servo-on, position ready) and for the inputs the
// main window's timers paint (home sensors, limit switches, emergency stop,
// homing). A click on an input lamp inverts that input's logic.
#include <array>
#include <cstdint>
#include <string>

#include "movanta/io_status_lamps.h"
#include "movanta/program_state.h"

namespace movanta {

class Program;

enum class IoSignal { ServoOn, PositionReady, HomeSensor, OverTravelPlus, OverTravelMinus, EmergencyStop };
inline constexpr int kIoSignalCount = 6;

// The two lamps of a signal: the plain one (off) and the one ending in R (on).
enum class LampFace { Off, On };

// Two lamps on one spot; the one on top of those shown is what shows.
struct LampPair {
  bool off_visible = true;
  bool on_visible = true;
  bool on_above = false;  // outputs: the off lamp lies above; inputs: the on lamp
  LampFace Shown() const {
    if (on_visible && (on_above || !off_visible)) return LampFace::On;
    return LampFace::Off;
  }
  void Show(LampFace face) {
    on_visible = face == LampFace::On;
    off_visible = face == LampFace::Off;
  }
};

// The frames that have a hover text.
enum class IoFrame { ServoOn, PositionReady, HomeSensor, OverTravelPlus, OverTravelMinus };

class IoStatusForm final : public IoStatusLamps {
 public:
  explicit IoStatusForm(Program& program);

  // Load: the program's timers and Run paint the lamps from now on.
  void Load();
  bool Loaded() const { return loaded_; }

  // The signals that have one lamp pair per axis; the position ready output
  // and the emergency stop have one (index 0).
  static int LampCount(IoSignal signal);
  const LampPair& Lamp(IoSignal signal, int index) const;
  LampPair& Lamp(IoSignal signal, int index);

  // A click on a lamp: the off or the on one of the pair.
  void ClickLamp(IoSignal signal, int index, LampFace face);
  // A click where the pair lies: the lamp that shows takes it.
  void Click(IoSignal signal, int index) { ClickLamp(signal, index, Lamp(signal, index).Shown()); }

  // The status timer: an input's state as the library reports it.
  void ShowInput(IoSignal signal, int index, bool active) { Lamp(signal, index).Show(active ? LampFace::On : LampFace::Off); }

  // The lamps as the program's timers paint them.
  void ShowLimitSwitch(LimitSide side, int axis, bool active) override {
    ShowInput(side == LimitSide::Positive ? IoSignal::OverTravelPlus : IoSignal::OverTravelMinus, axis, active);
  }
  void ShowHomeSensor(int axis, bool active) override { ShowInput(IoSignal::HomeSensor, axis, active); }
  void ShowEmergencyStop(bool active) override { ShowInput(IoSignal::EmergencyStop, 0, active); }

  bool HomeLampVisible(HomeLamp lamp) const { return home_[Slot(lamp)]; }
  void SetHomeLampVisible(HomeLamp lamp, bool visible) override { home_[Slot(lamp)] = visible; }
  // The lamp that shows: finished above homing above idle.
  HomeLamp HomeLampShown() const;

  // Hover texts, as the pointer over a lamp or frame sets them.
  std::string HoverText(IoSignal signal, int index) const;
  static std::string HoverText(IoFrame frame);

 private:
  void SwitchOutput(IoSignal signal, int index, LampFace face);
  void ToggleLogic(IoSignal signal, int axis);
  static std::size_t Slot(HomeLamp lamp) { return lamp == HomeLamp::Idle ? 2 : static_cast<std::size_t>(lamp); }

  Program& program_;
  std::array<std::array<LampPair, kAxes>, kIoSignalCount> lamps_{};
  std::array<bool, 3> home_{false, false, true};  // ledHome(0), (1), (3)
  bool loaded_ = false;
};

}  // namespace movanta
