#pragma once
// A control that a host window creates by class name from a control library
// (see control_registry.h). The host gives it a site: the host's ambient
// font and the place where the control reports changed properties. A new
// instance gets InitProperties, one loaded from the host's layout
// ReadProperties; the host saves it with WriteProperties.
#include <QWidget>
#include <string_view>

#include "platform/ui/font_spec.h"
#include "platform/ui/property_bag.h"

namespace platform::ui {

class ControlSite {
 public:
  virtual ~ControlSite() = default;
  // The font a new instance starts from: the application's font unless the
  // host says otherwise.
  virtual FontSpec AmbientFont() const;
  // A property of a control on this site changed (the host marks its layout
  // as changed); nothing by default.
  virtual void PropertyChanged(std::string_view property);

  // The site of controls whose host gives none.
  static ControlSite& Default();
};

class Control : public QWidget {
 public:
  Control(QWidget* parent, ControlSite& site) : QWidget(parent), site_(site) {}

  virtual void InitProperties() = 0;
  virtual void ReadProperties(const PropertyBag& bag) = 0;
  virtual void WriteProperties(PropertyBag& bag) const = 0;

  ControlSite& Site() const { return site_; }

 private:
  ControlSite& site_;
};

}  // namespace platform::ui
