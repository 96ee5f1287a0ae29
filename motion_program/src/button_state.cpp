/*
 * Passes mouse presses and releases to a three-faced button control. Down takes the topmost shown
 * face, blue before red before gray, and remembers it; Up releases that same face, even if the
 * press changed what is shown. ShowFaceBeforePress puts back the face of the last accepted press.
 */
#include "movanta/button_state.h"

namespace movanta {

namespace {
// The face that takes a press: a button showing only its gray face takes none.
buttara::Face TopFace(const buttara::PicCommandModel& control) {
  if (control.FaceShown(buttara::Face::Blue)) return buttara::Face::Blue;
  if (control.FaceShown(buttara::Face::Red)) return buttara::Face::Red;
  return buttara::Face::Gray;
}
}  // namespace

void ButtonControl::Down() {
  const buttara::Face face = TopFace(control);
  if (!control.TakesInput(face)) return;
  captured = face;
  face_before_press = face;
  control.Press(face, 1, 0, 0, 0);
}

void ButtonControl::Up() {
  // Without an accepted press there is nothing to release.
  if (!captured) return;
  const buttara::Face face = *captured;
  captured.reset();
  control.Release(face, 1, 0, 0, 0);
}

void ButtonControl::ShowFaceBeforePress() {
  switch (face_before_press) {
    case buttara::Face::Blue: control.SetPicBlue(true); return;
    case buttara::Face::Gray: control.SetPicGray(true); return;
    case buttara::Face::Red: control.SetPicRed(true); return;
  }
}

}  // namespace movanta
