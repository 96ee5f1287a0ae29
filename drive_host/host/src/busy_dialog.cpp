/*
 * Stands in front of a close loop or a homing run, animates its message once a second and turns
 * Cancel into an abort on the line. Form_Load resets the counter, the animation and the Cancel
 * button for each showing, and Form_Unload stops the timers. The cancel counter lives in the link,
 * so the dialog only counts it up after Cancel.
 */
#include "drivara2_host/busy_dialog.h"

#include <cmath>

#include "drivara2_host/drivara2_host.h"

namespace drivara2 {

TickSourceFactory QtTickSourceFactory() {
  return [](std::uint32_t interval_ms) -> std::unique_ptr<platform::TickSource> {
    // Whole-second timers follow the program's default (tests shorten it).
    if (interval_ms == 1000) return std::make_unique<platform::QtTickSource>();
    return std::make_unique<platform::QtTickSource>(static_cast<int>(interval_ms));
  };
}

BusyDialog::BusyDialog(BusyDialogKind kind, Drivara2Host& host, const TickSourceFactory& make_timer)
    : kind_(kind), host_(host), timer_message_(make_timer(1000)), timer_process_(make_timer(1000)) {
  if (kind_ == BusyDialogKind::kCloseLoop) {
    timer_as_ = make_timer(100);
    timer_as_->SetOnTick([this] { Timer_AS_Timer(); });
  }
  timer_message_->SetOnTick([this] { Timer_Message_Timer(); });
  timer_process_->SetOnTick([this] { Timer_Process_Timer(); });
  FormState& form = Form();
  form.Declare({"labMessage", "cmdCancel"});
  form.caption = "Drivara2";
  form["labMessage"].text = kind_ == BusyDialogKind::kCloseLoop ? "Start close loop procedure" : "Homing";
  form["cmdCancel"].text = "Cancel";
  // The link keeps this closure, which captures the dialog; the destructor has to clear the same
  // slot or the link would call into a destroyed object.
  std::function<void()> stop = [this] { timer_process_->Stop(); };
  if (kind_ == BusyDialogKind::kCloseLoop)
    host_.link().busy_dialogs.stop_servo_timer_process = std::move(stop);
  else
    host_.link().busy_dialogs.stop_home_timer_process = std::move(stop);
}

BusyDialog::~BusyDialog() {
  if (kind_ == BusyDialogKind::kCloseLoop)
    host_.link().busy_dialogs.stop_servo_timer_process = nullptr;
  else
    host_.link().busy_dialogs.stop_home_timer_process = nullptr;
}

std::string_view BusyDialog::FormName(BusyDialogKind kind) {
  return kind == BusyDialogKind::kCloseLoop ? "frmSVON_ON_Display" : "frmHOME_Display";
}

std::string BusyDialog::AnimatedCaption(std::string_view base, std::int64_t step) {
  std::string caption(base);
  // The second modulo keeps a negative step in 0..6: -1 gives 6 dots, 8 gives 1, and 7 gives the
  // bare text.
  const std::int64_t k = ((step % 7) + 7) % 7;
  if (k > 0) {
    for (std::int64_t i = 0; i < k; ++i) caption += " .";
    caption += ' ';
  }
  return caption;
}

FormState& BusyDialog::Form() { return host_.Form(FormName(kind_)); }

std::int16_t& BusyDialog::CancelCounter() {
  return kind_ == BusyDialogKind::kCloseLoop ? host_.link().ServoCancelTicks()
                                             : host_.link().HomeCancelTicks();
}

void BusyDialog::Form_Load() {
  FormState& form = Form();
  const std::string design = kind_ == BusyDialogKind::kCloseLoop ? "Start close loop procedure" : "Homing";
  form["labMessage"].text = design;
  form["cmdCancel"].enabled = true;
  base_text_ = design;
  CancelCounter() = 0;
  step_ = 0;
  cancel_pressed_ = false;
  loaded_ = true;
  form.visible = true;
  form.enabled = true;
  timer_message_->Start();
  // Only the close-loop dialog has this timer, and it runs only in procedure mode 33; a close loop
  // started otherwise never reaches on_timer_as.
  if (timer_as_ && host_.ProcedureMode == 33) timer_as_->Start();
  host_.Changed();
}

void BusyDialog::Form_Unload() {
  timer_message_->Stop();
  timer_process_->Stop();
  if (timer_as_) timer_as_->Stop();
  loaded_ = false;
  Form().visible = false;
  host_.Changed();
}

void BusyDialog::cmdCancel_Click() {
  if (!loaded_ || !Form().Enabled("cmdCancel")) return;  // once per showing
  Form()["cmdCancel"].enabled = false;
  cancel_pressed_ = true;
  // Straight to the port: the waiting exchange owns the reply, the CR only
  // makes the drive abort its procedure.
  // Not sent (a dead line): the wait ends as Cancel's ten seconds run out.
  (void)host_.link().SendAbort();
  // Back to 0 before the timer starts, so the ten seconds count from this click.
  CancelCounter() = 0;
  timer_process_->Start();
  host_.Changed();
}

void BusyDialog::Timer_Message_Timer() {
  const auto k = static_cast<std::int64_t>(std::fmod(std::floor(step_), 7.0));
  Form()["labMessage"].text = AnimatedCaption(base_text_, k);
  step_ += 1;
  host_.Changed();
}

void BusyDialog::Timer_Process_Timer() {
  std::int16_t& counter = CancelCounter();
  // Holds at 10 once reached, and a negative counter is left as it is.
  if (counter >= 0 && counter < 10) ++counter;
}

void BusyDialog::Timer_AS_Timer() {
  // Stopped before the callback, which makes the tick a single shot per loading even when the
  // callback runs longer than 100 ms.
  if (timer_as_) timer_as_->Stop();
  if (on_timer_as) on_timer_as();
}

}  // namespace drivara2
