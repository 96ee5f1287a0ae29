#pragma once
// The stored properties of one control instance, as its host window keeps
// them in its layout: named entries, each written with a default. An entry
// equal to its default is not stored, so reading it back gives the default.
// Names are matched without regard to case.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/ui/font_spec.h"
#include "platform/ui/ole_color.h"

namespace platform::ui {

using PropertyValue = std::variant<bool, std::int32_t, double, std::string, OleColor, FontSpec>;

struct PropertyEntry {
  std::string name;
  PropertyValue value;
  friend bool operator==(const PropertyEntry&, const PropertyEntry&) = default;
};

class PropertyBag {
 public:
  PropertyBag() = default;
  // A stored layout, as a host window holds it.
  PropertyBag(std::initializer_list<PropertyEntry> stored) : entries_(stored) {}

  // The first stored entry of that name, or the default when there is none
  // or it holds another type than the default.
  template <class T>
  T Read(std::string_view name, const T& default_value) const {
    const PropertyValue* stored = Find(name);
    if (stored == nullptr) return default_value;
    const T* value = std::get_if<T>(stored);
    return value ? *value : default_value;
  }

  // Appends the entry unless it equals its default.
  template <class T>
  void Write(std::string_view name, const T& value, const T& default_value) {
    if (value == default_value) return;
    entries_.push_back({std::string(name), PropertyValue(value)});
  }

  // Stored entries in the order they were written.
  const std::vector<PropertyEntry>& Entries() const { return entries_; }

 private:
  const PropertyValue* Find(std::string_view name) const;

  std::vector<PropertyEntry> entries_;
};

}  // namespace platform::ui
