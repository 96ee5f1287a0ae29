/*
 * Handles the two later steps of the motor initialisation: collecting and reading the sub-period
 * data, then saving the result. Each handler that talks to the drive first refuses when no
 * parameters are loaded, then holds a PageDisabled, and leaves early if Exchange fails, which has
 * already told the operator. AlignmentDone and AlignmentSaved record success since the page was
 * loaded, and the buttons that go on or finish ask for confirmation while they are still false.
 */
#include "drive_setup/alignment_pages.h"

namespace drivara2::setup {

using platform::ui::MessageIcon;

namespace {
constexpr std::string_view kSubPeriodDone = "The procedure of getting the sub-period data has finished successfully!";
}  // namespace

AlignmentDataPage::AlignmentDataPage(Drivara2Host& host)
    : WizardPage(host, "frmInitinalize_2", "Motor Initialization(2/3)") {
  for (const char* prefix : {"labNPS_P", "labFF_P"})
    for (int i = 1; i <= 3; ++i) {
      const std::string label = prefix + std::to_string(i);
      form().Declare(label);
      form()[label].text = "0";
    }
  form().Declare("cmdFF_Display");
  // Stays disabled until NP has succeeded on this page, so FF cannot be asked for before that.
  form()["cmdFF_Display"].enabled = false;
}

void AlignmentDataPage::Form_Load() {
  AlignmentDone = kFalse;
  // Makes the read at load silent on success; it must be cleared again afterwards, or a later
  // press of the read button would show no finished box either.
  RefreshAtLoad = kTrue;
  cmdNPS_Read_Click();
  RefreshAtLoad = kFalse;
}

void AlignmentDataPage::ShowElements(const ParameterGroup& elements, const char* label_prefix) {
  // Label 1 takes element 1, and element 0 has no label. A reply of NPS 10 20 fills two labels and
  // leaves the third empty.
  for (std::size_t i = 1; i <= 3; ++i)
    form()[label_prefix + std::to_string(i)].text = std::string(ElementOrEmpty(elements, i));
  Changed();
}

void AlignmentDataPage::cmdNP_Click() {
  if (RefusedNotLoaded()) return;
  PageDisabled frame(*this);
  // Any reply in time means the data were collected.
  if (!Exchange("NP", kLongProcedureSeconds)) return;
  host().Box(kSubPeriodDone, MessageIcon::None);
  cmdNPS_Read_Click();
  form()["cmdFF_Display"].enabled = true;
  // Depends on NP alone: it is set even when the read of NPS just before it failed.
  AlignmentDone = kTrue;
}

void AlignmentDataPage::cmdNPS_Read_Click() {
  if (RefusedNotLoaded()) return;
  PageDisabled frame(*this);
  if (!Exchange("NPS", kReadSeconds)) return;
  if (RefreshAtLoad == kFalse) host().Box("Loading the sub-period data has finished successfully!", MessageIcon::None);
  const ParameterGroup elements = ReplyElements();
  if (ParameterGroup* nps = host().table().Find("NPS")) *nps = elements;
  ShowElements(elements, "labNPS_P");
}

void AlignmentDataPage::cmdFF_Display_Click() {
  if (RefusedNotLoaded()) return;
  PageDisabled frame(*this);
  // Only a later good "Execute" offers it again.
  form()["cmdFF_Display"].enabled = false;
  Changed();
  if (!Exchange("FF", kReadSeconds)) return;
  host().Box(kSubPeriodDone, MessageIcon::None);
  host().table().FF = ReplyElements();
  ShowElements(host().table().FF, "labFF_P");
}

void AlignmentDataPage::cmdUpper_Click() { Unload(WizardMove::kPrevious); }

void AlignmentDataPage::cmdNext_Click() {
  if (RefusedNotLoaded()) return;
  if (AlignmentDone == kFalse && !Confirmed("Alignment doesn't be executed. Are you sure to go to next page?\r\n"
                                             "Click Yes to go to next page, or No to cancel."))
    return;
  Unload(WizardMove::kNext);
}

AlignmentSavePage::AlignmentSavePage(Drivara2Host& host)
    : WizardPage(host, "frmInitinalize_3", "Motor Initialization(3/3)") {}

void AlignmentSavePage::Form_Load() { AlignmentSaved = kFalse; }

void AlignmentSavePage::cmdLNS_Click() {
  if (RefusedNotLoaded()) return;
  PageDisabled frame(*this);
  if (Exchange("LNS", kReadSeconds)) {
    host().Box("Saving the parameters of alignment to KERV has finished successfully!", MessageIcon::None);
    AlignmentSaved = kTrue;
  }
  // Cleared whether or not the drive took the save.
  host().ParametersSaved = kFalse;
}

void AlignmentSavePage::cmdUpper_Click() { Unload(WizardMove::kPrevious); }

void AlignmentSavePage::cmdFinish_Click() {
  // Not loaded: the page closes without a box.
  if (host().ParametersLoaded != kFalse && AlignmentSaved == kFalse &&
      !Confirmed("Parameters doesn't be saved. Are you sure to exit this page?\r\nClick Yes to exit, or No to cancel."))
    return;
  Unload(WizardMove::kClose);
}

}  // namespace drivara2::setup
