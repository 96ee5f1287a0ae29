#pragma once
// The button pictures of the three faces: blue 70 x 30, gray 70 x 30 and
// red 68 x 30 pixels, drawn once per process.
#include <QImage>

#include "buttara/pic_command_model.h"

namespace buttara {

const QImage& FacePicture(Face face);

}  // namespace buttara
