#pragma once
// "Notice" (frmWait): stands in front of the download while the drive is
// still recording. It shows the capture time and the seconds left, counts
// them down once a second and closes itself one tick after the last; "OK"
// closes it at once. The model draws into host.Form("frmWait"); a Qt view
// paints those texts where they stand.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/tick_source.h"

namespace drivara2 {

class Drivara2Host;

// Where the dialog puts its texts, in twips of its client area.
inline constexpr int kWaitDialogWidth = 4680;
inline constexpr int kWaitDialogHeight = 2385;
inline constexpr int kWaitMessageTop = 200;
inline constexpr int kWaitTimeLineTop = 1200;

class WaitDialog {
 public:
  WaitDialog(Drivara2Host& host, std::unique_ptr<platform::TickSource> timer = nullptr);
  ~WaitDialog();
  WaitDialog(const WaitDialog&) = delete;
  WaitDialog& operator=(const WaitDialog&) = delete;

  // Opens the dialog and waits, keeping events flowing, until it has closed.
  // The wait is bounded by the countdown: it closes on tick Countdown + 1.
  void ShowModal();

  void Form_Load();
  void Timer1_Timer();
  void Command1_Click();

  bool Open() const { return open_; }
  std::int16_t ElapsedSeconds() const { return elapsed_; }
  platform::TickSource& Timer1() { return *timer_; }

  // The four message lines (CR LF between them) and the time line.
  static std::string MessageText(std::int16_t countdown);
  static std::string TimeLine(std::int16_t countdown, std::int16_t elapsed);

 private:
  void Draw();
  void Close();

  Drivara2Host& host_;
  std::unique_ptr<platform::TickSource> timer_;
  std::int16_t elapsed_ = 0;
  bool open_ = false;
};

}  // namespace drivara2
