#pragma once
// The operator program's own pictures: background, decoration strips, the
// four faces of a check picture, the apply picture, lamps and jog arrows.
#include <QImage>
#include <QSize>

#include "movanta/parameter_form.h"

namespace movanta::views {

QImage BackgroundPicture(QSize size);
QImage StripPicture(QSize size);
QImage CheckPicture(CheckFace face);
QImage ApplyPicture(bool pressed_look);

// The I/O window's lamp pictures: off (larger than a lamp, which shows its
// top-left part), on (34 x 34) and finished (33 x 31).
enum class LampPicture { Off, On, Finished };
QImage LampImage(LampPicture picture);

// The motion window's jog buttons: an arrow to the left or to the right.
QImage JogArrowPicture(bool positive, bool enabled, bool pressed);

}  // namespace movanta::views
