#pragma once
// The operator program's own pictures: background, decoration strips, the
// four faces of a check picture and the apply picture.
#include <QImage>
#include <QSize>

#include "movanta/parameter_form.h"

namespace movanta::views {

QImage BackgroundPicture(QSize size);
QImage StripPicture(QSize size);
QImage CheckPicture(CheckFace face);
QImage ApplyPicture(bool pressed_look);

}  // namespace movanta::views
