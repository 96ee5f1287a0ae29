#pragma once
// The motion window "frmMotion" as the main window's timers, Run, Stop,
// Abort and Reset reach it: the line group's box texts, the Repeat check's
// faces, the home group's boxes and lists, and the enabled states of the
// mode options and the jog buttons. The motion window's model implements
// it; the program holds it only while that window exists.
#include <string>

namespace movanta {

// The line group's boxes that Run reads.
enum class LineBox { DestinationX, DestinationY, DestinationZ, Speed, Delay };

// The two pictures of the Repeat check, lying in one place: face 1 visible
// means ticked, face 0 visible means not ticked.
enum class RepeatFace { Unticked = 0, Ticked = 1 };

// The three mode options "General Motion (Linear)", "JOG" and "Home".
enum class ModeOption { GeneralMotion, Jog, Home };

// The jog buttons CmdNegative and CmdPositive.
enum class JogButton { Negative, Positive };

class MotionWindowControls {
 public:
  virtual ~MotionWindowControls() = default;

  // txtDestinationX/Y/Z, txtMotionSpeed, txtDelay. Setting a text runs the
  // box's change rule, as the operator's typing does.
  virtual std::string LineBoxText(LineBox box) const = 0;
  virtual void SetLineBoxText(LineBox box, const std::string& text) = 0;

  // chkRepeat(face): each face is shown or hidden on its own.
  virtual bool RepeatFaceVisible(RepeatFace face) const = 0;
  virtual void SetRepeatFaceVisible(RepeatFace face, bool visible) = 0;

  // txtHomeSpeed(axis), axis 0..3; setting a text runs its change rule
  // (HomeSpeed(axis) follows it).
  virtual std::string HomeSpeedText(int axis) const = 0;
  virtual void SetHomeSpeedText(int axis, const std::string& text) = 0;
  virtual void SetHomeSpeedEnabled(int axis, bool enabled) = 0;

  // cboHomeOrder(axis): entry 0 is "None", entry order + 1 the order. A
  // choice made here runs the list's selection handler.
  virtual void SelectHomeOrderEntry(int axis, int entry) = 0;
  virtual void SetHomeOrderEnabled(int axis, bool enabled) = 0;

  // optGeneralMotion, optJog, optHome.
  virtual bool OptionEnabled(ModeOption option) const = 0;
  virtual void SetOptionEnabled(ModeOption option, bool enabled) = 0;

  // CmdNegative, CmdPositive.
  virtual void SetJogButtonEnabled(JogButton button, bool enabled) = 0;
};

}  // namespace movanta
