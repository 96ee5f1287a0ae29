#pragma once
// Test support: the tuning host's program logic against the simulated drive
// on the lockstep link, so that waits of 600 s or 3600 s run on a virtual
// clock in milliseconds. Message boxes are scripted; every box can run an
// action while it is "open" (the operator's answer).
#include <QCoreApplication>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "drivara2_host/capture_data.h"
#include "drivara2_host/drivara2_host.h"
#include "drivara2_host/plausibility.h"
#include "drivara2_host/servo_procedures.h"
#include "host_on_pty.h"
#include "kerv_sim/lockstep_link.h"

namespace drivara2::testing {

// The application and the lockstep drive, made before the program's parts
// and gone after them.
struct LockstepDrive {
  bool ready = (platform::testing::EnsureQtApplication(), true);
  kerv_sim::LockstepDriveLink sim;  // outlives everything that ticks on it
};

struct HostOnLockstep : LockstepDrive, HostParts {
  HostOnLockstep()
      : HostParts(sim.Port(), sim.MakeTickSource(), sim.MakeTickSource()),
        servo(host, [this](std::uint32_t ms) { return sim.MakeTickSource(ms); }) {}

  void StartLoaded() {
    host.Form_Load();
    host.Main().visible = true;
    lines_before = sim.Engine().CommandLog().size();
    boxes_before = messages.Shown().size();
  }
  std::vector<std::string> NewLines() {
    std::vector<std::string> out;
    const auto& log = sim.Engine().CommandLog();
    for (std::size_t i = lines_before; i < log.size(); ++i) out.push_back(log[i].line);
    return out;
  }
  std::vector<std::string> NewBoxes() const {
    std::vector<std::string> all = Boxes();
    return {all.begin() + static_cast<long>(boxes_before), all.end()};
  }
  // Runs `action` once, `seconds` of virtual time from now.
  void At(std::uint32_t seconds, std::function<void()> action) {
    auto source = sim.MakeTickSource(seconds * 1000);
    platform::TickSource* raw = source.get();
    raw->SetOnTick([raw, action = std::move(action)] {
      raw->Stop();
      action();
    });
    raw->Start();
    scheduled.push_back(std::move(source));
  }

  // The drive's line hangs up just after the drive answered the first line
  // that starts with `keyword` (one it answers at once), and the drive is
  // back at once: whatever opens the line again reaches it. The program
  // takes the answer, then finds the line lost before its next step.
  void HangUpAfterAnswerTo(std::string keyword) {
    platform::FakeSerialPort& port = sim.Port();
    port.on_output = [&port, feed = port.on_output, keyword = std::move(keyword), line = std::string(),
                      done = false](std::string_view bytes) mutable {
      feed(bytes);  // the drive answers now
      for (const char c : bytes) {
        if (c != '\r') {
          line += c;
          continue;
        }
        if (!done && line.rfind(keyword, 0) == 0) {
          done = true;
          // Posted after the port's notice of the answer: the program takes
          // the answer first, then finds the line gone.
          QMetaObject::invokeMethod(
              qApp,
              [&port] {
                port.HangUp();
                port.PeerBack();
              },
              Qt::QueuedConnection);
        }
        line.clear();
      }
    };
  }

  ServoProcedures servo;
  std::vector<std::unique_ptr<platform::TickSource>> scheduled;
  std::size_t lines_before = 0;
  std::size_t boxes_before = 0;
};

}  // namespace drivara2::testing
