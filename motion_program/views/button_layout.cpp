#include "button_layout.h"

#include <stdexcept>

#include "platform/ui/control_registry.h"
#include "platform/ui/ole_color.h"
#include "platform/ui/twips.h"

namespace movanta::views {

buttara::picCommand* CreateButton(QWidget* parent, const char* caption, ButtonLook look) {
  auto* button = dynamic_cast<buttara::picCommand*>(platform::ui::CreateControl(buttara::kPicCommandClassName, parent));
  if (button == nullptr) throw std::runtime_error("the picture command button control is not registered");
  const platform::ui::FontSpec arial9bold{.name = "Arial", .size = 9, .bold = true};
  platform::ui::PropertyBag layout = {{"Caption", std::string(caption)}, {"Font", arial9bold}, {"FontBold", true}};
  if (look == ButtonLook::WhiteCaption) {
    layout = {{"Caption", std::string(caption)},
              {"Font", arial9bold},
              {"FontBold", true},
              {"ForeColor", platform::ui::Rgb(255, 255, 255)}};
  }
  button->ReadProperties(layout);
  // The program's gray face means "not available now": a press still reaches
  // the program, which acts on it or, while axes move, refuses the buttons
  // that would hide Stop.
  button->SetGrayFaceTakesInput(true);
  button->setFixedSize(platform::ui::TwipsRect(0, 0, 1095, 495).size());
  return button;
}

void MirrorFace(buttara::picCommand& button, std::string_view property) {
  if (property == "picBlue") button.SetPicBlue(true);
  if (property == "picGray") button.SetPicGray(true);
  if (property == "picRed") button.SetPicRed(true);
}

}  // namespace movanta::views
