/*
 * Reads the sensor groups from the drive into the host's table and shows an offset and a ratio for
 * each, in red when out of range. Calibration sends its own command and then runs the same read
 * again, so the grid shows the new values. A flag, cleared at each load, records that calibration
 * was answered and decides whether moving on needs a confirmation.
 */
#include "drive_setup/sensor_calibration_page.h"

#include "platform/number_text.h"

namespace drivara2::setup {

using platform::ui::MessageIcon;

// Both ends are included; this is the span of a signed 12-bit number.
bool OffsetInRange(double value) { return value >= -2048 && value <= 2047; }
// Accepts 2.0 give or take 0.3, ends included.
bool RatioInRange(double value) { return value >= 1.7 && value <= 2.3; }

SensorCalibrationPage::SensorCalibrationPage(Drivara2Host& host)
    : WizardPage(host, "frmInitinalize_1", "Motor Initialization(1/3)") {
  for (const SensorCell& cell : kSensorCells) {
    form().Declare({cell.offset_label, cell.ratio_label});
    form()[cell.offset_label].text = "0";
    form()[cell.ratio_label].text = "0";
  }
}

void SensorCalibrationPage::Form_Load() {
  CalibrationDone = kFalse;
  // Marks the read as part of loading, so that cmdNN_Click leaves out its success message; it is
  // cleared again for reads the user starts.
  RefreshAtLoad = kTrue;
  cmdNN_Click();
  RefreshAtLoad = kFalse;
}

// Asks for each cell's group in turn and repaints once all have answered.
void SensorCalibrationPage::cmdNN_Click() {
  if (RefusedNotLoaded()) return;
  PageDisabled frame(*this);
  for (std::size_t k = 0; k < kSensorCells.size(); ++k) {
    const std::string keyword = kSensorCells[k].group;
    // The groups read before a time-out stay read; the grid is not repainted.
    if (!Exchange(keyword, kReadSeconds)) return;
    if (k == kSensorCells.size() - 1 && RefreshAtLoad == kFalse)
      host().Box("Loading the regularized ADC data has finished successfully!", MessageIcon::None);
    // ReplyElements takes the link's latest reply, so it has to be used before the next exchange.
    if (ParameterGroup* group = host().table().Find(keyword)) *group = ReplyElements();
  }
  NN_Display();
}

// Paints from the table, not from the replies. A group the table lacks counts as empty, and both
// its labels go blank.
void SensorCalibrationPage::NN_Display() {
  for (const SensorCell& cell : kSensorCells) {
    static const ParameterGroup kNone;
    const ParameterGroup* found = host().table().Find(cell.group);
    const ParameterGroup& group = found ? *found : kNone;
    const std::string_view offset = ElementOrEmpty(group, 1);
    const std::string_view ratio = ElementOrEmpty(group, 2);
    SetColour(cell.offset_label, OffsetInRange(platform::LeadingNumberValue(offset)) ? TextColour::kButtonText
                                                                                      : TextColour::kRed);
    form()[cell.offset_label].text = std::string(offset);
    SetColour(cell.ratio_label,
              RatioInRange(platform::LeadingNumberValue(ratio)) ? TextColour::kButtonText : TextColour::kRed);
    form()[cell.ratio_label].text = std::string(ratio);
  }
  Changed();
}

void SensorCalibrationPage::cmdCL_Click() {
  if (RefusedNotLoaded()) return;
  PageDisabled frame(*this);
  // Any reply in time is a calibration done, whatever its text says.
  if (!Exchange("CL", kLongProcedureSeconds)) return;
  host().Box("The procedure of regularizing ADC has finished successfully!", MessageIcon::None);
  cmdNN_Click();
  // Set whatever came of the read above, since the calibration itself has been answered.
  CalibrationDone = kTrue;
}

void SensorCalibrationPage::cmdCLS_Open_Click() {
  if (RefusedNotLoaded()) return;
  if (open_calibration_settings) open_calibration_settings();
}

// Without a calibration since loading, only a Yes lets the page move on.
void SensorCalibrationPage::cmdNext_Click() {
  if (RefusedNotLoaded()) return;
  if (CalibrationDone == kFalse && !Confirmed("Calibrate doesn't be executed. Are you sure to go to next page?\r\n"
                                               "Click Yes to go to next page, or No to cancel."))
    return;
  Unload(WizardMove::kNext);
}

void SensorCalibrationPage::cmdCancel_Click() { Unload(WizardMove::kClose); }

}  // namespace drivara2::setup
