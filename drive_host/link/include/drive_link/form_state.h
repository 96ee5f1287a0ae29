#pragma once
// What the operator sees of a window, as plain data: the caption, whether
// the window is shown and enabled, and its named controls and menu entries.
// The tuning host's routines set these; a thin Qt view mirrors them, and
// tests read them without a screen.
#include <map>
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
  // The control of that name, made with its design defaults on first use.
  FormControl& operator[](std::string_view name);
  // The control, or null when no routine has touched it.
  const FormControl* Find(std::string_view name) const;
  bool Enabled(std::string_view name) const;  // design default true

  std::string caption;
  bool visible = false;
  bool enabled = true;

 private:
  std::map<std::string, FormControl, std::less<>> controls_;
};

}  // namespace drivara2
