#pragma once
// The library's test window: "Form1" holding one button, picCommand1, as the
// designer placed and saved it.
#include <QWidget>

#include "buttara/pic_command.h"

namespace buttara {

class Form1 final : public QWidget {
 public:
  explicit Form1(QWidget* parent = nullptr);
  picCommand* picCommand1 = nullptr;
};

}  // namespace buttara
