#pragma once
// The two modeless busy dialogs that stand in front of the drive's long
// procedures: close loop (frmSVON_ON_Display) and homing (frmHOME_Display).
// Each animates its message once a second, offers Cancel once (a bare CR
// straight to the port) and then counts the seconds since Cancel in its
// cancel counter of the command channel; the waiting exchange gives up at 10.
// The close-loop dialog, loaded while ProcedureMode is 33, sends the close
// loop itself 100 ms after loading.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "drivara2_host/form_state.h"
#include "platform/tick_source.h"

namespace drivara2 {

class Drivara2Host;

// Makes the dialogs' timers; tests give tick sources on a virtual clock.
using TickSourceFactory = std::function<std::unique_ptr<platform::TickSource>(std::uint32_t interval_ms)>;
TickSourceFactory QtTickSourceFactory();

enum class BusyDialogKind { kCloseLoop, kHoming };

class BusyDialog {
 public:
  BusyDialog(BusyDialogKind kind, Drivara2Host& host, const TickSourceFactory& make_timer);
  ~BusyDialog();
  BusyDialog(const BusyDialog&) = delete;
  BusyDialog& operator=(const BusyDialog&) = delete;

  static std::string_view FormName(BusyDialogKind kind);
  // The caption after `step` seconds of animation (0: the base text).
  static std::string AnimatedCaption(std::string_view base, std::int64_t step);

  void Form_Load();
  void Form_Unload();
  void cmdCancel_Click();
  void Timer_Message_Timer();
  void Timer_Process_Timer();
  void Timer_AS_Timer();

  BusyDialogKind Kind() const { return kind_; }
  bool Loaded() const { return loaded_; }
  // Cancel ran during this showing.
  bool CancelPressed() const { return cancel_pressed_; }
  // Whole seconds shown, by the dialog's own once-a-second timer.
  std::int64_t SecondsShown() const { return static_cast<std::int64_t>(step_); }
  FormState& Form();
  // Sends the close loop when Timer_AS fires (CloseLoop_Finish).
  std::function<void()> on_timer_as;

  platform::TickSource& TimerMessage() { return *timer_message_; }
  platform::TickSource& TimerProcess() { return *timer_process_; }
  platform::TickSource* TimerAS() { return timer_as_.get(); }

 private:
  std::int16_t& CancelCounter();

  BusyDialogKind kind_;
  Drivara2Host& host_;
  std::unique_ptr<platform::TickSource> timer_message_;
  std::unique_ptr<platform::TickSource> timer_process_;
  std::unique_ptr<platform::TickSource> timer_as_;  // close-loop dialog only
  std::string base_text_;
  double step_ = 0;
  bool loaded_ = false;
  bool cancel_pressed_ = false;
};

}  // namespace drivara2
