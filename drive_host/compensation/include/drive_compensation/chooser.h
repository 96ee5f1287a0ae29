#pragma once
// The "Load/Save" chooser as plain C++: which table, and drive or text file.
// Its choice goes to the shared chooser texts only on OK.
#include "drive_compensation/compensation_table.h"
#include "drivara2_host/form_state.h"

namespace drivara2::compensation {

inline constexpr const char* kTableOptions[kTableCount] = {"optX_Forward", "optY_Forward", "optX_Backward",
                                                           "optY_Backward"};

class CompensationChooser {
 public:
  explicit CompensationChooser(ChooserState& state);

  FormState& Form() { return form_; }
  void Form_Load();
  // Takes the selected options into the chooser texts; the window closes.
  void cmdOK_Click();
  // Selects one option of its group.
  void Select(const char* option);

 private:
  ChooserState& state_;
  FormState form_;
};

}  // namespace drivara2::compensation
