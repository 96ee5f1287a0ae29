/*
 * Keeps form controls by name: writing through the index creates a missing control with default
 * values, while the const lookups never add one.
 */
#include "drive_link/form_state.h"

namespace drivara2 {

FormControl& FormState::operator[](std::string_view name) {
  auto it = controls_.find(name);
  if (it == controls_.end()) it = controls_.emplace(std::string(name), FormControl{}).first;
  return it->second;
}

const FormControl* FormState::Find(std::string_view name) const {
  const auto it = controls_.find(name);
  return it == controls_.end() ? nullptr : &it->second;
}

// A name with no control yet counts as enabled.
bool FormState::Enabled(std::string_view name) const {
  const FormControl* c = Find(name);
  return c == nullptr || c->enabled;
}

}  // namespace drivara2
