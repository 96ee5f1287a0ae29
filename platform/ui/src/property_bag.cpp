/*
 * Finds a property by scanning the entries in order, ignoring letter case; the first match wins
 * and an unknown name gives null.
 */
#include "platform/ui/property_bag.h"

#include <algorithm>
#include <cctype>

namespace platform::ui {

const PropertyValue* PropertyBag::Find(std::string_view name) const {
  const auto same = [name](const PropertyEntry& e) {
    // Unsigned, since tolower is undefined for negative char values.
    return std::equal(e.name.begin(), e.name.end(), name.begin(), name.end(), [](unsigned char a, unsigned char b) {
      return std::tolower(a) == std::tolower(b);
    });
  };
  const auto it = std::find_if(entries_.begin(), entries_.end(), same);
  return it == entries_.end() ? nullptr : &it->value;
}

}  // namespace platform::ui
