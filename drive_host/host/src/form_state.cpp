/*
 * Keeps a window's controls by name and creates a declared one on its first access through
 * operator[]. An undeclared name throws when strict names are on, a setting shared by all forms;
 * otherwise it is reported on stderr and answered with a scratch control. Find and Enabled only
 * look and create nothing.
 */
#include "drivara2_host/form_state.h"

#include <atomic>
#include <cstdio>
#include <stdexcept>

namespace drivara2 {
namespace {
std::atomic<bool> g_strict_names{false};
}  // namespace

void FormState::SetStrictNames(bool strict) { g_strict_names.store(strict); }

void FormState::Declare(std::string_view name) {
  if (!declared_.contains(name)) declared_.emplace(name);
}

void FormState::Declare(std::initializer_list<std::string_view> names) {
  for (std::string_view name : names) Declare(name);
}

bool FormState::Declared(std::string_view name) const { return declared_.contains(name); }

FormControl& FormState::operator[](std::string_view name) {
  auto it = controls_.find(name);
  if (it != controls_.end()) return it->second;
  if (!declared_.contains(name)) {
    const std::string what = "control \"" + std::string(name) + "\" is not declared on " +
                             (form_name_.empty() ? std::string("its window") : form_name_);
    if (g_strict_names.load()) throw std::logic_error(what);
    std::fprintf(stderr, "drivara2: %s\n", what.c_str());
    // Reset each time, so that values written under one undeclared name do not show up under the
    // next; such references all share this one object.
    scratch_ = FormControl{};
    return scratch_;
  }
  return controls_.emplace(std::string(name), FormControl{}).first->second;
}

const FormControl* FormState::Find(std::string_view name) const {
  const auto it = controls_.find(name);
  return it == controls_.end() ? nullptr : &it->second;
}

bool FormState::Enabled(std::string_view name) const {
  const FormControl* c = Find(name);
  // A control that was not created yet counts as enabled.
  return c == nullptr || c->enabled;
}

}  // namespace drivara2
