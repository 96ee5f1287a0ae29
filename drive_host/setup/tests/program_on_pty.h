#pragma once
// Test support: the whole tuning host program on the offscreen platform
// against the simulated drive over a pseudo-terminal, its parameters loaded,
// message boxes scripted.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "drivara2_program.h"
#include "host_on_pty.h"
#include "platform/testing/bounded_pump.h"
#include "platform/ui/testing/test_app.h"

namespace drivara2::setup::testing {

struct ProgramOnPty {
  ProgramOnPty()
      : ready((platform::ui::test_support::TestApp(), true)),
        drive(1),
        program(messages, files, store, std::make_unique<platform::QtTickSource>(drivara2::testing::kTickMs),
                std::make_unique<platform::QtTickSource>(drivara2::testing::kTickMs)) {
    messages.Script(platform::ui::MessageAnswer::No);
    program.Start();
    program.window.Menu("mnuLoadParameters")->trigger();
    EXPECT_TRUE(platform::testing::PumpUntil([&] { return !program.window.StepsPending(); }));  // the entry acts after its choice
    boxes_before = messages.Shown().size();
    lines_before = drive.engine.CommandLog().size();
  }
  std::vector<std::string> NewLines() const {
    std::vector<std::string> all = drive.Lines();
    return {all.begin() + static_cast<long>(lines_before), all.end()};
  }
  bool ready;
  platform::testing::TempComDir dir;
  drivara2::testing::SimulatedDrive drive;
  platform::ui::ScriptedMessageService messages;
  platform::ui::ScriptedFileDialogService files;
  MemorySettingsStore store;
  Drivara2Program program;
  std::size_t boxes_before = 0;
  std::size_t lines_before = 0;
};

}  // namespace drivara2::setup::testing
