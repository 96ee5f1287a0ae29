#include "form1.h"

#include "platform/ui/control_registry.h"
#include "platform/ui/twips.h"

namespace buttara {

using platform::ui::FontSpec;
using platform::ui::PropertyBag;
using platform::ui::TwipsRect;

Form1::Form1(QWidget* parent) : QWidget(parent) {
  setWindowTitle("Form1");
  resize(TwipsRect(0, 0, 4800, 3600).size());
  setAutoFillBackground(true);

  picCommand1 = dynamic_cast<picCommand*>(platform::ui::CreateControl(kPicCommandClassName, this));
  // What the designer stored for the button it placed: the design caption
  // and font, which differ from their defaults.
  const FontSpec arial9bold{.name = "Arial", .size = 9, .bold = true};
  const PropertyBag layout = {
      {"_ExtentX", 1931},         {"_ExtentY", 873},
      {"Caption", "Parameter"},   {"Caption", "Parameter"},   {"Caption", "Parameter"},
      {"Font", arial9bold},       {"Font", arial9bold},       {"Font", arial9bold},
      {"FontBold", true},         {"FontBold", true},         {"FontBold", true},
  };
  picCommand1->ReadProperties(layout);
  picCommand1->setGeometry(TwipsRect(1800, 1500, 1095, 495));
}

}  // namespace buttara
