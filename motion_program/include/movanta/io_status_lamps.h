#pragma once
// The lamps of the I/O window "frmIOStatus" that the main window's timers
// and Run paint. The I/O window's model implements it; the program holds it
// once that window exists (it is never closed).
namespace movanta {

// The limit-switch rows: "OT+" (OTP/OTPR) and "OT-" (OTN/OTNR).
enum class LimitSide { Negative = 0, Positive = 1 };

// The three pictures of the "Home Finish" lamp, lying in one place, by
// their index: ledHome(0) finished, ledHome(1) homing, ledHome(3) idle.
enum class HomeLamp { Finished = 0, Homing = 1, Idle = 3 };

class IoStatusLamps {
 public:
  virtual ~IoStatusLamps() = default;

  // A signal's pair of lamps: active shows the on lamp (the name ending in
  // R) and hides the off lamp; inactive the reverse.
  virtual void ShowLimitSwitch(LimitSide side, int axis, bool active) = 0;
  virtual void ShowHomeSensor(int axis, bool active) = 0;
  virtual void ShowEmergencyStop(bool active) = 0;

  // ledHome(lamp): each picture is shown or hidden on its own.
  virtual void SetHomeLampVisible(HomeLamp lamp, bool visible) = 0;
};

}  // namespace movanta
