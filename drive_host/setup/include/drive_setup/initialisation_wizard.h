#pragma once
// The initialisation wizard's controller: one page at a time. A page's modal
// run ends with where the operator asked to go ("Next >", "< Previous", or
// closed); the controller destroys that page and only then loads and shows
// the next one, so going back and forth any number of times never nests
// pages.
#include <functional>
#include <memory>

#include "drive_setup/wizard_page.h"

namespace drivara2::setup {

class InitialisationWizard {
 public:
  // Shows a loaded page modally; returns when it has closed.
  using ShowModal = std::function<void(WizardPage& page)>;
  // What the first page's "Set calibrate parameter" opens.
  InitialisationWizard(Drivara2Host& host, ShowModal show, std::function<void()> open_calibration_settings);

  // Page 1 first; returns when a page closed without a move.
  void Run();

  // For the operator's hand in tests: the page shown now, or null.
  WizardPage* Current() { return current_.get(); }
  int PagesAlive() const { return alive_; }
  int MostPagesAlive() const { return most_alive_; }
  int PagesShown() const { return shown_; }

 private:
  std::unique_ptr<WizardPage> Make(int number);

  Drivara2Host& host_;
  ShowModal show_;
  std::function<void()> open_calibration_settings_;
  std::unique_ptr<WizardPage> current_;
  int alive_ = 0;
  int most_alive_ = 0;
  int shown_ = 0;
};

}  // namespace drivara2::setup
