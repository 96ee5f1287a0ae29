#pragma once
// Picture command buttons as the operator program's windows place them.
#include <QWidget>
#include <string_view>

#include "buttara/pic_command.h"

namespace movanta::views {

enum class ButtonLook { Plain, WhiteCaption };

// A "Project1.picCommand" with the program's caption and Arial 9 bold; its
// gray face takes presses as the blue one does (the program decides whether
// they act).
buttara::picCommand* CreateButton(QWidget* parent, const char* caption, ButtonLook look);

// Puts the face the program put on its model of the button (picBlue,
// picGray or picRed) on the button on screen.
void MirrorFace(buttara::picCommand& button, std::string_view property);

}  // namespace movanta::views
