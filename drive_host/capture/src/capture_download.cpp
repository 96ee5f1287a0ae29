// "Plot": the download of the drive's capture block. The receive handler
// parses the block into the link's capture state; this waits for it under a
// watchdog, then converts, sorts and records the samples before the plot
// draws them.
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "drive_capture/c32_floating_transfer.h"
#include "drive_capture/capture_controls.h"
#include "drivara2_host/drivara2_host.h"

namespace drivara2 {
namespace {

using platform::ui::MessageIcon;

constexpr std::int16_t kWatchdogLimit = 5;  // ticks without a data byte before a stall

// Rounded to single precision; -2^128, which lies just beyond a single, is
// held as the most negative single rather than becoming an infinity.
float ToSingle(double value) {
  constexpr double kMost = std::numeric_limits<float>::max();
  if (value < -kMost) return -std::numeric_limits<float>::max();
  if (value > kMost) return std::numeric_limits<float>::max();
  return static_cast<float>(value);
}

}  // namespace

int StoreCaptureBlock(CaptureData& capture, const CaptureDownloadState& block, std::int32_t data_bytes) {
  const std::int32_t stored_bytes = std::clamp<std::int32_t>(data_bytes, 0, kCaptureBlockBytes);
  // The samples in order of arrival, rounded to single precision.
  static thread_local std::array<float, kCaptureBlockSamples + 1> work{};
  const int whole_samples = stored_bytes / 4;
  for (int k = 1; k <= whole_samples; ++k) {
    const std::size_t at = static_cast<std::size_t>(4 * k - 3);
    work[static_cast<std::size_t>(k)] = ToSingle(C32_Float_To_Double(
        block.CaptureBytes[at], block.CaptureBytes[at + 1], block.CaptureBytes[at + 2], block.CaptureBytes[at + 3]));
  }

  CaptureSetup& setup = capture.setup;
  const int channels = std::clamp<int>(setup.ChannelCount, 0, 3);
  const int per_channel = SamplesPerChannel(stored_bytes, channels);
  const double period = setup.SamplingPeriod;
  const bool period_usable = std::isfinite(period) && period != 0;
  for (int i = 1; i <= per_channel; ++i) {
    for (int j = 1; j <= channels; ++j) {
      const int signal =
          std::clamp<int>(capture.channels[static_cast<std::size_t>(j)].SignalNumber, 0, kCaptureSignalCount - 1);
      const double value = work[static_cast<std::size_t>((i - 1) * channels + j)];
      capture.samples.at(signal, 0, i) = value;
      capture.samples.at(signal, 1, i) =
          (i == 1 || !period_usable) ? 0.0 : (value - capture.samples.at(signal, 0, i - 1)) / period;
    }
  }

  // The record every reader takes: what was captured, not what is set up now.
  for (std::size_t k = 1; k <= 3; ++k) {
    setup.CapturedSignals[k] = capture.channels[k].SignalNumber;
    capture.channels[k].Centred = 0;
  }
  setup.CapturedChannelCount = setup.ChannelCount;
  setup.CapturedByteCount = stored_bytes;
  setup.CapturedSamplingPeriod = setup.SamplingPeriod;
  setup.ByteCount = stored_bytes;
  setup.DataCaptured = kTrue;
  return per_channel;
}

CaptureControls::CaptureControls(Drivara2Host& host, std::unique_ptr<platform::TickSource> timer_o_command,
                                 std::unique_ptr<platform::TickSource> wait_timer)
    : host_(host), timer_o_command_(std::move(timer_o_command)), wait_(host, std::move(wait_timer)) {
  if (!timer_o_command_) timer_o_command_ = std::make_unique<platform::QtTickSource>();
  timer_o_command_->SetOnTick([this] { Timer_O_Command_Timer(); });
}

CaptureControls::~CaptureControls() { timer_o_command_->Stop(); }

void CaptureControls::Graphic_Display(bool auto_scale) {
  if (graphic_display) graphic_display(auto_scale);
}

void CaptureControls::Timer_O_Command_Timer() {
  std::int16_t& ticks = host_.link().capture.WatchdogTicks;
  if (ticks < std::numeric_limits<std::int16_t>::max()) ++ticks;
  if (ticks > kWatchdogLimit) timer_o_command_->Stop();
}

void CaptureControls::SetProgress(double value) {
  FormControl& bar = host_.Main()["prbDrivara2"];
  const int most = std::max(bar.max, 0);
  const int shown = value <= 0 ? 0 : value >= most ? most : static_cast<int>(value);
  if (bar.value != shown) {
    bar.value = shown;
    host_.Changed();
  }
}

void CaptureControls::EndDownloadIdle() {
  platform::SerialPort& port = host_.link().MSComm1();
  port.SetInputMode(platform::InputMode::kText);
  host_.link().SetReceiveMode(receive_mode::kIdle);
  port.SetReceiveThreshold(0);
}

void CaptureControls::cmdPlot_Click() {
  if (downloading_) return;  // a second click while the first waits
  downloading_ = true;
  host_.SetMainEnabled(false);
  host_.Main()["cmdPlot"].enabled = false;
  host_.Timer1().Stop();
  if (host_.capture().setup.Countdown >= 1) wait_.ShowModal();

  FormControl& bar = host_.Main()["prbDrivara2"];
  bar.max = std::max<std::int32_t>(host_.capture().setup.ByteCount, 0);
  bar.value = 0;
  host_.Changed();

  DriveLink& link = host_.link();
  CaptureDownloadState& block = link.capture;
  platform::SerialPort& port = link.MSComm1();
  // The port belongs to an exchange that waits: nothing is touched.
  platform::PeerOutcome ended = platform::PeerOutcome::kBusy;
  if (!link.ExchangeRunning()) {
    // "O" and its CR are one request: a line lost after the "O" sends no CR.
    const DriveLink::Action action(link);
    // A late prompt or stray text must not become the block's lead byte.
    link.DiscardStaleInput();
    block.Prepare();
    link.SetReceiveMode(receive_mode::kCaptureBlock);
    port.SetInputMode(platform::InputMode::kBinary);
    port.SetReceiveThreshold(1);
    ended = link.Send("O").outcome;
    block.WatchdogTicks = 0;
    if (ended == platform::PeerOutcome::kDone) ended = link.Send("\r").outcome;
    if (ended == platform::PeerOutcome::kDone) {
      timer_o_command_->Start();
      // Bounded by the watchdog; a line that hangs up ends it at once.
      ended = link.Wait(
          [&] {
            SetProgress(block.BytesReceived);
            return block.BlockError != 0 || block.BlockComplete != 0;
          },
          Watchdog([&] { return block.WatchdogTicks > kWatchdogLimit; }), SlotPolicy::kTake);
    }
  }
  SetProgress(0);

  if (ended == platform::PeerOutcome::kDone && block.BlockError == 0) {
    StoreCaptureBlock(host_.capture(), block, block.ByteCount);
    host_.Changed();
    Graphic_Display(true);
  } else if (ended == platform::PeerOutcome::kDone) {
    EndDownloadIdle();
    host_.Box(kBlockErrorText, MessageIcon::Critical);
    host_.Box(kBlockErrorAdvice, MessageIcon::Information);
  } else {
    // A stall (the watchdog), a failed write or a lost line: the
    // communication box and the parameters unloaded; a busy link in its own
    // box, with the port left to the exchange that holds it.
    if (ended != platform::PeerOutcome::kBusy) EndDownloadIdle();
    host_.SayUnanswered({ended, {}, {}}, OnLineFault::kUnload);
  }
  host_.SetMainEnabled(true);
  downloading_ = false;
}

}  // namespace drivara2
