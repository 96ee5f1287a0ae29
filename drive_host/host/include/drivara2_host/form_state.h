#pragma once
// What the operator sees of a window, as plain data: the caption, whether
// the window is shown and enabled, and its named controls and menu entries.
// The tuning host's routines set these; a thin Qt view mirrors them, and
// tests read them without a screen. A window's control names are declared
// (by its description or its view) before they are used, so that a misspelt
// name cannot become a control no view shows.
#include <initializer_list>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace drivara2 {

struct FormControl {
  bool enabled = true;
  bool visible = true;
  std::string text;                // caption or box text
  int value = 0;                   // check box / option 0 or 1, progress bar position
  int max = 100;                   // progress bar maximum
  std::vector<std::string> items;  // list entries
  int list_index = -1;             // selected entry, -1 none
};

class FormState {
 public:
  FormState() = default;
  explicit FormState(std::string form_name) : form_name_(std::move(form_name)) {}

  // Names controls and menu entries of the window.
  void Declare(std::string_view name);
  void Declare(std::initializer_list<std::string_view> names);
  template <class Names>
  void DeclareAll(const Names& names) {
    for (const auto& name : names) Declare(name);
  }
  bool Declared(std::string_view name) const;

  // The declared control of that name, made with its design defaults on
  // first use. An undeclared name makes no control: it is reported on the
  // error output and a scratch control that nothing shows is returned; where
  // names are strict (the tests) it throws std::logic_error.
  FormControl& operator[](std::string_view name);
  // The control, or null when no routine has touched it.
  const FormControl* Find(std::string_view name) const;
  bool Enabled(std::string_view name) const;  // design default true

  // Whether an undeclared name throws; off unless a test turns it on.
  static void SetStrictNames(bool strict);

  std::string caption;
  bool visible = false;
  bool enabled = true;

 private:
  std::string form_name_;
  std::set<std::string, std::less<>> declared_;
  std::map<std::string, FormControl, std::less<>> controls_;
  FormControl scratch_;
};

}  // namespace drivara2
