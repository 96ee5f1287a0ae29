/*
 * Runs the three initialisation pages one after another, each shown modally by the caller's
 * function. A page is built anew for each visit and destroyed before the next is made, so going
 * back loads it afresh and keeps none of its earlier state.
 */
#include "drive_setup/initialisation_wizard.h"

#include <algorithm>

#include "drive_setup/alignment_pages.h"
#include "drive_setup/sensor_calibration_page.h"

namespace drivara2::setup {

InitialisationWizard::InitialisationWizard(Drivara2Host& host, ShowModal show,
                                           std::function<void()> open_calibration_settings)
    : host_(host), show_(std::move(show)), open_calibration_settings_(std::move(open_calibration_settings)) {}

std::unique_ptr<WizardPage> InitialisationWizard::Make(int number) {
  switch (number) {
    case 1: {
      auto page = std::make_unique<SensorCalibrationPage>(host_);
      page->open_calibration_settings = open_calibration_settings_;
      return page;
    }
    case 2: return std::make_unique<AlignmentDataPage>(host_);
    default: return std::make_unique<AlignmentSavePage>(host_);
  }
}

void InitialisationWizard::Run() {
  int number = 1;
  while (number != 0) {
    current_ = Make(number);
    most_alive_ = std::max(most_alive_, ++alive_);
    current_->Form_Load();
    ++shown_;
    show_(*current_);
    // Must be read before the page is destroyed. Next on page 3 gives 4, which becomes 0, and
    // Previous on page 1 gives 0; both end the loop.
    const WizardMove move = current_->Move();
    current_.reset();
    --alive_;
    if (move == WizardMove::kNext) ++number;
    else if (move == WizardMove::kPrevious) --number;
    else number = 0;
    if (number > 3) number = 0;
  }
}

}  // namespace drivara2::setup
