#pragma once
// Control classes by class name. A control library registers its classes
// when it is loaded (a ControlClassRegistration at namespace scope); a host
// creates instances by class name, such as "Project1.picCommand".
#include <functional>
#include <string>
#include <string_view>

#include "platform/ui/control.h"

namespace platform::ui {

// Makes one instance, a child of parent, on the given site.
using ControlFactory = std::function<Control*(QWidget* parent, ControlSite& site)>;

// Keeps a class registered for its lifetime. A name already taken (case
// ignored) is not registered again: the first library keeps it.
class ControlClassRegistration {
 public:
  ControlClassRegistration(std::string class_name, ControlFactory factory);
  ~ControlClassRegistration();
  ControlClassRegistration(const ControlClassRegistration&) = delete;
  ControlClassRegistration& operator=(const ControlClassRegistration&) = delete;

  bool registered() const { return registered_; }

 private:
  std::string class_name_;
  bool registered_ = false;
};

// A new instance of the class (class name matched without regard to case),
// or nullptr when no loaded library registered it. Without a site the
// instance uses ControlSite::Default(); a given site must outlive it.
Control* CreateControl(std::string_view class_name, QWidget* parent = nullptr, ControlSite* site = nullptr);

}  // namespace platform::ui
