#pragma once
// The wizard's second and third pages: collect the alignment data ("NP"),
// show the sub-periods the drive holds ("NPS") and reports for display
// ("FF") (frmInitinalize_2); save the alignment parameters ("LNS") and
// finish (frmInitinalize_3).
#include "drive_setup/wizard_page.h"

namespace drivara2::setup {

class AlignmentDataPage final : public WizardPage {
 public:
  explicit AlignmentDataPage(Drivara2Host& host);

  void Form_Load() override;
  void cmdNP_Click();
  void cmdNPS_Read_Click();
  void cmdFF_Display_Click();
  void cmdUpper_Click();
  void cmdNext_Click();

  std::int16_t RefreshAtLoad = kFalse;
  std::int16_t AlignmentDone = kFalse;

 private:
  void ShowElements(const ParameterGroup& elements, const char* label_prefix);
};

class AlignmentSavePage final : public WizardPage {
 public:
  explicit AlignmentSavePage(Drivara2Host& host);

  void Form_Load() override;
  void cmdLNS_Click();
  void cmdUpper_Click();
  void cmdFinish_Click();

  std::int16_t AlignmentSaved = kFalse;
};

}  // namespace drivara2::setup
