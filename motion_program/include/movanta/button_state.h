#pragma once
// A picture command button of a window as the program drives it: the
// control's own face switching, plus what the host decides (visibility).
#include <optional>

#include "buttara/pic_command_model.h"

namespace movanta {

struct ButtonControl {
  buttara::PicCommandModel control;
  bool visible = true;
  // The face that took the press gets the release, whatever shows by then.
  std::optional<buttara::Face> captured;
  // The face on top before the press that is held now.
  buttara::Face face_before_press = buttara::Face::Blue;

  // Operator input: a press reaches the face on top (a button showing only
  // its gray face takes none unless the control lets it), the release the
  // face that took the press.
  void Down();
  void Up();
  // A press that did nothing: the face it found shows again (the release
  // left the gray one), so the face keeps following what the program puts.
  void ShowFaceBeforePress();
};

}  // namespace movanta
