/*
 * Shows a modal notice that counts down while data is captured. ShowModal loads the form, starts
 * the timer and pumps events until the dialog is no longer open. Each tick either redraws the
 * remaining time or closes the dialog, and the button closes it early; both ways end in Close,
 * which releases the waiting loop.
 */
#include "drive_capture/wait_dialog.h"

#include "drivara2_host/drivara2_host.h"
#include "drive_link/link_wait.h"
#include "platform/event_pump.h"
#include "platform/number_text.h"

namespace drivara2 {

WaitDialog::WaitDialog(Drivara2Host& host, std::unique_ptr<platform::TickSource> timer)
    : host_(host), timer_(std::move(timer)) {
  if (!timer_) timer_ = std::make_unique<platform::QtTickSource>();
  // The callback holds a bare this pointer, so the destructor stops the timer before the object
  // goes.
  timer_->SetOnTick([this] { Timer1_Timer(); });
  FormState& form = host_.Form("frmWait");
  form.Declare({"Message", "TimeLeft", "Command1", "Font"});
  form.caption = "Notice";
  form["Command1"].text = "OK";
}

WaitDialog::~WaitDialog() { timer_->Stop(); }

std::string WaitDialog::MessageText(std::int16_t countdown) {
  return "   Normally it takes " + platform::SignBlankText(countdown) +
         " seconds to capture all data.\r\n"
         "   If you would like to neglect this, please press the\r\n"
         "   following button. However, the captured data is not\r\n"
         "   complete.";
}

std::string WaitDialog::TimeLine(std::int16_t countdown, std::int16_t elapsed) {
  return "Time left : " + platform::SignBlankText(static_cast<double>(countdown) - elapsed) + "  seconds";
}

void WaitDialog::ShowModal() {
  if (open_) return;  // one showing at a time
  // Sets open_ before the pump starts; otherwise the wait would end at once.
  Form_Load();
  // Modal: until it closes, only the dialog itself takes input.
  const LinkWait::Scope waiting;
  platform::PumpEventsUntil([this] { return !open_; });
}

void WaitDialog::Form_Load() {
  open_ = true;
  elapsed_ = 0;
  FormState& form = host_.Form("frmWait");
  form.visible = true;
  form["Font"].text = "Arial";
  form["Font"].value = 10;
  Draw();
  timer_->Start();
}

void WaitDialog::Timer1_Timer() {
  // A tick that arrives after closing must not draw, so it only stops the timer.
  if (!open_) {
    timer_->Stop();
    return;
  }
  // Stops at the type's maximum, so the count cannot wrap to a negative number.
  if (elapsed_ < INT16_MAX) ++elapsed_;
  // The tick that runs past the countdown closes the dialog instead of
  // drawing a negative time.
  if (elapsed_ > host_.capture().setup.Countdown)
    Close();
  else
    Draw();
}

void WaitDialog::Command1_Click() { Close(); }

void WaitDialog::Draw() {
  FormState& form = host_.Form("frmWait");
  const std::int16_t countdown = host_.capture().setup.Countdown;
  form["Message"].text = MessageText(countdown);
  form["Message"].value = kWaitMessageTop;
  form["TimeLeft"].text = TimeLine(countdown, elapsed_);
  form["TimeLeft"].value = kWaitTimeLineTop;
  host_.Changed();
}

void WaitDialog::Close() {
  timer_->Stop();
  open_ = false;
  host_.Form("frmWait").visible = false;
  host_.Changed();
}

}  // namespace drivara2
