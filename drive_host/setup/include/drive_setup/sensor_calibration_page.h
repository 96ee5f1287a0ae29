#pragma once
// The wizard's first page (frmInitinalize_1): calibrate the position-sensor
// channels ("CL"), read their offsets and amplitude ratios ("NN0".."NN5")
// into the parameter table and show them in a grid, out-of-range values in
// red; open the calibration settings; go on to the alignment page.
#include <array>
#include <functional>

#include "drive_setup/wizard_page.h"

namespace drivara2::setup {

// The grid: group, offset label, amplitude-ratio label.
struct SensorCell {
  const char* group;
  const char* offset_label;
  const char* ratio_label;
};
inline constexpr std::array<SensorCell, 6> kSensorCells = {{{"NN0", "labX1_A_P1", "labX1_A_P2"},
                                                            {"NN1", "labX1_B_P1", "labX1_B_P2"},
                                                            {"NN2", "labX2_A_P1", "labX2_A_P2"},
                                                            {"NN3", "labX2_B_P1", "labX2_B_P2"},
                                                            {"NN4", "labY_A_P1", "labY_A_P2"},
                                                            {"NN5", "labY_B_P1", "labY_B_P2"}}};

// Whether an offset or an amplitude ratio lies in range (both bounds inside).
bool OffsetInRange(double value);
bool RatioInRange(double value);

class SensorCalibrationPage final : public WizardPage {
 public:
  explicit SensorCalibrationPage(Drivara2Host& host);

  void Form_Load() override;
  void cmdCLS_Open_Click();
  void cmdCL_Click();
  void cmdNN_Click();
  void cmdNext_Click();
  void cmdCancel_Click();
  void NN_Display();

  // Shows the calibration settings page modally over this one.
  std::function<void()> open_calibration_settings;

  std::int16_t RefreshAtLoad = kFalse;
  std::int16_t CalibrationDone = kFalse;
};

}  // namespace drivara2::setup
