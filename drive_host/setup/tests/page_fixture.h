#pragma once
// Test support: a setup page's model over the tuning host, loaded from the
// simulated drive over a pseudo-terminal, and the operator's hand on it.
#include <memory>
#include <string>
#include <vector>

#include "drive_setup/parameter_page.h"
#include "host_on_pty.h"

namespace drivara2::setup::testing {

using drivara2::testing::HostOnPty;

inline const std::string kCommError = "stop:" + std::string(kCommunicationError);
inline const std::string kReload = "warn:" + std::string(kReloadMessage);
inline const std::string kMainOk = "plain:" + std::string(kMainSuccess);
inline const std::string kAdvOk = "plain:" + std::string(kAdvancedSuccess);

struct PageOnPty {
  explicit PageOnPty(const std::string& name, const std::vector<std::string>& table_lines = {}) {
    t.StartLoaded();
    for (const std::string& line : table_lines) t.table.AllCommand_String_Analysis(line);
    page = std::make_unique<ParameterPage>(*FindPage(name), t.host);
    page->Form_Load();
  }
  // The operator types into a box and leaves it.
  void Type(const std::string& control, const std::string& text) {
    page->GotFocus(control);
    page->form()[control].text = text;
    page->LostFocus(control);
  }
  // Options are selected, check boxes set ("0"/"1"), the motor type chosen
  // by its list index, boxes typed into.
  void Edit(const std::string& control, const std::string& value) {
    if (control.rfind("opt", 0) == 0) page->SelectOption(control);
    else if (control.rfind("chk", 0) == 0) page->form()[control].value = std::stoi(value);
    else if (control.rfind("cbo", 0) == 0) page->form()[control].list_index = std::stoi(value);
    else Type(control, value);
  }
  // What a control shows: a box's text, an option's or check box's value,
  // the list's index.
  std::string Shown(const std::string& control) {
    const FormControl& c = page->form()[control];
    if (control.rfind("opt", 0) == 0 || control.rfind("chk", 0) == 0) return std::to_string(c.value);
    if (control.rfind("cbo", 0) == 0) return std::to_string(c.list_index);
    return c.text;
  }
  std::string Group(const std::string& keyword) {
    std::string line = t.table.Combine_CommandString(keyword);
    if (!line.empty()) line.pop_back();
    return line;
  }

  HostOnPty t;
  std::unique_ptr<ParameterPage> page;
};

}  // namespace drivara2::setup::testing
