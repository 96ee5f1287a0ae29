// Run, Stop and the timers in line-move and home mode, against the
// recording library, with stand-ins for the motion and I/O windows.
#include "program_fixture.h"
#include "window_doubles.h"

namespace movanta_test {
namespace {

using movanta::MainButton;

class MotionModes : public ProgramTest {
 protected:
  void SetUp() override {
    Start();
    Apply();  // the apply presses Motion: line mode
    motion_ = std::make_unique<MotionControlsDouble>(program());
    program().AttachMotionControls(motion_.get());
    program().AttachIoLamps(&lamps_);
    recording_.Clear();
  }
  MotionControlsDouble& motion() { return *motion_; }
  std::unique_ptr<MotionControlsDouble> motion_;
  IoLampsDouble lamps_;
};

TEST_F(MotionModes, TheMotionWindowsControlsGoWithTheWindowTheLampsStay) {
  EXPECT_EQ(program().MotionControls(), motion_.get());
  program().Press(MainButton::Parameter);
  EXPECT_EQ(program().MotionControls(), nullptr);
  EXPECT_EQ(program().IoLamps(), &lamps_);
}

}  // namespace
}  // namespace movanta_test
