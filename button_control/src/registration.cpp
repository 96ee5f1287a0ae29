// Loading the library registers its control class with the host's registry.
#include "buttara/pic_command.h"
#include "platform/ui/control_registry.h"

namespace buttara {
namespace {

const platform::ui::ControlClassRegistration kRegistration(
    kPicCommandClassName,
    [](QWidget* parent, platform::ui::ControlSite& site) -> platform::ui::Control* {
      return new picCommand(parent, site);
    });

}  // namespace
}  // namespace buttara
