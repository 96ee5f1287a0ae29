/*
 * Builds a complete terminal core around a simulated monitor, so that a test can start transfers
 * and then look at the widgets' calls, the history and the bytes the monitor received. The
 * constructor first starts the monitor on the port that the default settings name, then writes a
 * settings file and creates the core from it. Workers hand their calls to the test thread, so a
 * test that waits for them must do so through ServeUntil, ServeFor or Transfer. The event list of
 * the view is shared with the decode hook, which keeps both kinds of calls in one order.
 */
#pragma once
// A terminal program without windows against the simulated monitor on COM2:
// the test thread plays the window thread and serves the workers' calls.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "comtera/comtera_core.h"
#include "comtera/sys_state_archive.h"
#include "dsp_monitor_sim/monitor_thread.h"
#include "platform/testing/com_dir.h"
#include "platform/testing/qt_app.h"
#include "platform/ui/message_service.h"

namespace comtera::testing {

// Records what the frame's widgets are told, one word per call.
class RecordingView final : public FrameView {
 public:
  void ShowProgress(const std::string& caption) override { Log("show:" + caption); }
  void SetProgress(int percent) override {
    Log("bar:" + std::to_string(percent));
    last_percent = percent;
  }
  void HideProgress() override { Log("hide"); }
  void EnableFrame(bool enabled) override {
    Log(enabled ? "enable" : "disable");
    frame_enabled = enabled;
  }
  // These three calls leave no word, so a comparison of the whole event list does not depend on
  // how often they come.
  void FocusTerminal() override {}
  void TerminalChanged() override {}
  void HistoryChanged() override {}
  void Log(std::string word) { events.push_back(std::move(word)); }

  std::vector<std::string> events;
  bool frame_enabled = true;
  // Stays -1 until the first progress value arrives.
  int last_percent = -1;
};

struct RigOptions {
  std::optional<platform::SerialSettings> pace;
  std::uint32_t shorten = 10;  // timings divided by this (1: the real ones)
};

class CoreRig {
 public:
  // `normal`: the port's own time-outs, if not the usual ones.
  explicit CoreRig(RigOptions options = {}, std::optional<platform::ComTimeouts> normal = {}) {
    platform::testing::EnsureQtApplication();
    kerv_sim::PtyOptions pty;
    pty.port = 2;
    pty.pace = options.pace;
    monitor = std::make_unique<dsp_monitor_sim::MonitorThread>(pty);
    dir_ = std::filesystem::path(com_dir.path());
    CSysState defaults;  // COM2 at 9600 baud
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the core gets its path.
    std::ofstream(dir_ / "Sysstate.ini", std::ios::binary) << EncodeSysState(defaults);
    CoreSetup setup;
    setup.messages = &messages;
    setup.view = &view;
    setup.settings_file = dir_ / "Sysstate.ini";
    setup.timings = Timings{}.Shortened(options.shorten);
    // Set after the shortening, so the caller's time-outs apply as given and are not divided.
    if (normal) setup.timings.normal = *normal;
    setup.decode_block = [this] { view.Log("decode"); };
    core = std::make_unique<ComteraCore>(setup);
  }
  // The core goes first because it holds pointers to messages and view and a hook into this rig.
  // Left to the member order, it would outlive dir_.
  ~CoreRig() { core.reset(); }

  // Serves the workers' calls until `done` holds or `limit` passes.
  bool ServeUntil(const std::function<bool()>& done,
                  std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    // The condition is tested before the clock, so a result that arrives in the last slice still
    // counts. A condition that already holds returns at once without serving a call.
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      core->Calls().DrainFor(std::chrono::milliseconds(5));
    }
    return true;
  }
  void ServeFor(std::chrono::milliseconds span) {
    const auto end = std::chrono::steady_clock::now() + span;
    while (std::chrono::steady_clock::now() < end) core->Calls().DrainFor(std::chrono::milliseconds(5));
  }

  std::string WriteFile(const std::string& name, const std::string& bytes) {
    const auto path = dir_ / name;
    std::ofstream(path, std::ios::binary) << bytes;
    // The new file also becomes the selected one in the live settings.
    core->Settings().selected_path = path.string();
    return path.string();
  }

  // Runs one transfer to its end (code 3, frame enabled again).
  bool Transfer(TransferMode mode) {
    // Taken before the start, so that a line added at once is still seen as new. Both conditions
    // are needed: the worker may not be running yet, or may still be running when its line
    // appears.
    const std::size_t before = HistorySize();
    core->StartTransfer(mode);
    return ServeUntil([&] { return HistorySize() > before && !core->Threads().TransferRunning(); });
  }
  std::size_t HistorySize() { return core->Frame().History().Lines().size(); }
  // Needs at least one line in the history.
  std::string LastHistory() { return core->Frame().History().Lines().back(); }
  std::string Terminal() { return core->Frame().Terminal().Text(); }

  template <class F>
  auto Monitor(F f) {
    // The result is created first and filled inside Run, so f must return a value whose type can
    // be default-constructed.
    decltype(f(std::declval<dsp_monitor_sim::DspMonitorEngine&>())) result{};
    monitor->Run([&](dsp_monitor_sim::DspMonitorEngine& e) { result = f(e); });
    return result;
  }
  std::string HostBytes() {
    // The log is copied to a string inside the call, so the test never holds a reference into the
    // engine.
    return Monitor([](dsp_monitor_sim::DspMonitorEngine& e) {
      std::string s;
      for (const auto& b : e.HostLog()) s += static_cast<char>(b.byte);
      return s;
    });
  }

  // Declared before the monitor and the core, so the folder is created before them and removed
  // after them.
  platform::testing::TempComDir com_dir;
  std::unique_ptr<dsp_monitor_sim::MonitorThread> monitor;
  platform::ui::ScriptedMessageService messages;
  RecordingView view;
  std::unique_ptr<ComteraCore> core;

 private:
  std::filesystem::path dir_;
};

}  // namespace comtera::testing
