/*
 * Sets up a loaded host and a wizard whose page callback plays the operator. For each page shown,
 * the callback records its name, then takes the front entry of the step queue and runs it on that
 * page. A test therefore fills the queue and any message answers before the box they belong to,
 * calls Run() on the wizard, and afterwards compares names, boxes and sent lines. The string
 * constants are the expected box records, with the kind of box as a prefix.
 */
#pragma once
// Test support: the initialisation wizard against the simulated drive on the
// lockstep link. Each page shown takes the next step of the operator's
// script; a page whose step leaves it open is then closed by its close box.
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "drive_setup/alignment_pages.h"
#include "drive_setup/initialisation_wizard.h"
#include "drive_setup/parameter_page.h"
#include "drive_setup/sensor_calibration_page.h"
#include "host_on_lockstep.h"

namespace drivara2::setup::testing {

using Lines = std::vector<std::string>;

inline const std::string kComm = "stop:" + std::string(kCommunicationError);
inline const std::string kNotLoaded = "warn:" + std::string(kReloadMessage);
inline const std::string kCalibrated = "plain:The procedure of regularizing ADC has finished successfully!";
inline const std::string kNNLoaded = "plain:Loading the regularized ADC data has finished successfully!";
inline const std::string kSubPeriodDone =
    "plain:The procedure of getting the sub-period data has finished successfully!";
inline const std::string kNPSLoaded = "plain:Loading the sub-period data has finished successfully!";
inline const std::string kLNSDone = "plain:Saving the parameters of alignment to KERV has finished successfully!";
inline const std::string kAskCalibrate =
    "warn:Calibrate doesn't be executed. Are you sure to go to next page?\r\n"
    "Click Yes to go to next page, or No to cancel.";
inline const std::string kAskAlignment =
    "warn:Alignment doesn't be executed. Are you sure to go to next page?\r\n"
    "Click Yes to go to next page, or No to cancel.";
inline const std::string kAskFinish =
    "warn:Parameters doesn't be saved. Are you sure to exit this page?\r\nClick Yes to exit, or No to cancel.";

// One refresh of the sensor grid sends these six reads in this order.
inline const Lines kNNReads = {"NN0", "NN1", "NN2", "NN3", "NN4", "NN5"};

inline Lines Concat(std::initializer_list<Lines> parts) {
  Lines out;
  for (const Lines& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

struct WizardOnLockstep {
  using Step = std::function<void(WizardPage&)>;

  // The host is started and loaded before the wizard is built on it. Both callbacks capture this,
  // so the fixture has to stay where it was constructed.
  WizardOnLockstep() {
    h.StartLoaded();
    wizard = std::make_unique<InitialisationWizard>(
        h.host,
        [this](WizardPage& page) {
          names.push_back(page.name());
          if (steps.empty()) return;
          // The step is taken off the queue before it runs, so the next page finds its own step at
          // the front.
          Step step = std::move(steps.front());
          steps.pop_front();
          step(page);
        },
        [this] { ++calibration_opened; });
  }
  // The reference casts throw std::bad_cast when the page is of another type, so a script out of
  // step with the pages shown cannot go on unnoticed.
  static SensorCalibrationPage& P1(WizardPage& p) { return dynamic_cast<SensorCalibrationPage&>(p); }
  static AlignmentDataPage& P2(WizardPage& p) { return dynamic_cast<AlignmentDataPage&>(p); }
  static AlignmentSavePage& P3(WizardPage& p) { return dynamic_cast<AlignmentSavePage&>(p); }
  void Answer(platform::ui::MessageAnswer a) { h.messages.Script(a); }

  // Declared ahead of the wizard so that the host outlives it on destruction.
  drivara2::testing::HostOnLockstep h;
  std::unique_ptr<InitialisationWizard> wizard;
  std::deque<Step> steps;
  Lines names;  // pages shown, in order
  int calibration_opened = 0;
};

}  // namespace drivara2::setup::testing
