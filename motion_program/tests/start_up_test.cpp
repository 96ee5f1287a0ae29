// Start-up: the settings file into the program and the parameter window.
#include "program_fixture.h"

namespace movanta_test {
namespace {

using movanta::BoxKind;
using movanta::ListKind;
using movanta::MainButton;
using buttara::Face;

// Checks each default twice, in the settings and in the window's boxes and lists, so that a value
// loaded but not shown would also fail.
TEST_F(ProgramTest, WithoutAFileTheDefaultsFillTheWindowAndEveryPulseWidthIs24) {
  Start();
  EXPECT_EQ(recording_.calls.front().name, "QMX_GetVersion") << "the first call binds the library";
  const movanta::Settings& s = program().settings();
  EXPECT_EQ(s.MaxSpeed, 50000);
  EXPECT_EQ(form().Box(BoxKind::MaxSpeed).text, "50000");
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(s.HighLimit[i], 100000);
    EXPECT_EQ(s.LowLimit[i], -100000);
    EXPECT_EQ(form().Box(BoxKind::HighLimit, i).text, "100000");
    EXPECT_EQ(form().Box(BoxKind::LowLimit, i).text, "-100000");
    EXPECT_EQ(s.PulseMode[i], 1);
    EXPECT_EQ(form().List(ListKind::PulseMode, i).index, 1);
    // The setting holds the width itself, while the list holds a position: 24 is stored and
    // position 1 is selected.
    EXPECT_EQ(s.PulseWidth[i], 24) << "axis " << i;
    EXPECT_EQ(form().List(ListKind::PulseWidth, i).index, 1);
    // The library's limit is in units, not pulses: 100000 / 3000 is about 33.33.
    EXPECT_DOUBLE_EQ(program().library_high_limit()[i], 100000 / 3000.0);
    EXPECT_TRUE(form().Axis(i).direction.selected);
    EXPECT_FALSE(form().Axis(i).no_direction.selected);
    EXPECT_EQ(form().Axis(i).software_limit, movanta::CheckFace::Unchecked);
    EXPECT_FALSE(form().Box(BoxKind::HighLimit, i).enabled) << "software limit off";
  }
  EXPECT_EQ(s.AccTime, 200);
  EXPECT_EQ(s.DecTime, 200);
  EXPECT_TRUE(program().ParameterWindowOpen());
  EXPECT_TRUE(form().Visible());
  EXPECT_TRUE(program().Button(MainButton::Parameter).control.FaceShown(Face::Gray));
  EXPECT_FALSE(program().Button(MainButton::Motion).visible);
  EXPECT_FALSE(program().Button(MainButton::Testing).visible);
  EXPECT_FALSE(program().CoolBar2Visible());
  EXPECT_EQ(program().Homing().Orders()[3], 255);
  EXPECT_EQ(program().Homing().Speeds()[0], 300);
}

// Covers a zero, a width the list offers and one it does not. 80 is kept and selects position 3,
// while 0 and 33 both end up as 24 in the record.
TEST_F(ProgramTest, AZeroPulseWidthShows600nsAndTheRecordGets24) {
  PutSettings("PulseWidth(0)=0\nPulseWidth(1)=80\nPulseWidth(2)=33\n");
  Start();
  // Looks up the text of the selected entry, so the selection must be a valid position in the
  // list.
  EXPECT_EQ(form().List(ListKind::PulseWidth, 0).items[form().List(ListKind::PulseWidth, 0).index], "600 ns");
  EXPECT_EQ(form().List(ListKind::PulseWidth, 1).index, 3);
  EXPECT_EQ(form().List(ListKind::PulseWidth, 2).index, 1);
  Apply();
  // One record is sent per axis. The assert stops the test here if any are missing, before they
  // are read by index.
  ASSERT_EQ(recording_.records.size(), 4u);
  EXPECT_EQ(recording_.records[0].wPulseWidth, 24);
  EXPECT_EQ(recording_.records[1].wPulseWidth, 80);
  EXPECT_EQ(recording_.records[2].wPulseWidth, 24);
  // Applying also rewrites the file, so the stored 0 is replaced by the 24 actually used.
  EXPECT_NE(FileText(SettingsFile()).find("PulseWidth(0)=24\n"), std::string::npos);
}

// Mode 2 matches neither option, so both stay unselected on all four axes. Saving must not derive
// the mode from the options, or the 2 would be lost.
TEST_F(ProgramTest, CheckModeTwoSelectsNeitherOptionAndIsWrittenBack) {
  PutSettings("CheckLimitSwitchMode=2\n");
  Start();
  for (int i = 0; i < 4; ++i) {
    EXPECT_FALSE(form().Axis(i).direction.selected);
    EXPECT_FALSE(form().Axis(i).no_direction.selected);
  }
  program().Press(MainButton::Exit);
  EXPECT_NE(FileText(SettingsFile()).find("CheckLimitSwitchMode=2\n"), std::string::npos);
}

TEST_F(ProgramTest, AStoredListPositionOutsideItsListGivesTheKeysDefault) {
  // Position 7 is outside the first three lists, and each falls back to its own key's default: 1
  // for PulseMode, 0 for HomeType and OverTravelUp.
  PutSettings("PulseMode(1)=7\nHomeType(2)=7\nOverTravelUp(3)=7\nEncoderType(0)=2\n");
  Start();
  EXPECT_EQ(form().List(ListKind::PulseMode, 1).index, 1);
  EXPECT_EQ(form().List(ListKind::HomeType, 2).index, 0);
  EXPECT_EQ(form().List(ListKind::OverTravelUp, 3).index, 0);
  EXPECT_EQ(form().List(ListKind::EncoderType, 0).index, 2) << "a position inside the list is kept";
  program().Press(MainButton::Exit);
  const std::string file = FileText(SettingsFile());
  // Exit writes the settings back, so the replaced positions overwrite the bad ones in the file.
  EXPECT_NE(file.find("PulseMode(1)=1\n"), std::string::npos);
  EXPECT_NE(file.find("HomeType(2)=0\n"), std::string::npos);
  EXPECT_NE(file.find("OverTravelUp(3)=0\n"), std::string::npos);
}

// Hand-edited times the boxes would never take: the defaults are used, one
// status row names each key, and the defaults are what is written back.
TEST_F(ProgramTest, StoredValuesBeyondTheBoxesFallBackToTheirDefaultsAndAreNamed) {
  // One time is too large and one is negative. MaxSpeed is above its default of 50000 but still
  // accepted, which shows that a value is not replaced just for being unusual.
  PutSettings("DecTime=99999999\nAccTime=-5\nMaxSpeed=70000\n");
  Start();
  EXPECT_EQ(program().settings().DecTime, 200);
  EXPECT_EQ(program().settings().AccTime, 200);
  EXPECT_EQ(program().settings().MaxSpeed, 70000);
  const auto& rows = program().StatusRows();
  for (const char* row : {" Parameter.txt DecTime Out Of Range: Default Used ",
                          " Parameter.txt AccTime Out Of Range: Default Used "}) {
    // Exactly one row per key: a missing notice fails, and so does a repeated one.
    EXPECT_EQ(std::count(rows.begin(), rows.end(), row), 1) << row;
  }
  program().Press(MainButton::Exit);
  const std::string file = FileText(SettingsFile());
  EXPECT_NE(file.find("DecTime=200\n"), std::string::npos);
  EXPECT_NE(file.find("AccTime=200\n"), std::string::npos);
}

TEST_F(ProgramTest, StoredFlagsSetFacesAndEnabledStates) {
  // CheckOTY and CheckLimitSwitchMode have no index and apply to all axes, so any axis can be used
  // to check them; the other keys change only the axis in brackets.
  PutSettings("CheckOTY=1\nABPhaseSwap(2)=1\nHomeType(1)=2\nOverTravelUp(3)=2\nOverTravelDown(3)=2\n"
              "CheckLimitSwitchMode=1\n");
  Start();
  EXPECT_EQ(form().Axis(1).software_limit, movanta::CheckFace::CheckedHover);
  EXPECT_TRUE(form().Box(BoxKind::HighLimit, 1).enabled);
  EXPECT_TRUE(form().Box(BoxKind::LowLimit, 1).enabled);
  EXPECT_EQ(form().Axis(2).ab_swap, movanta::CheckFace::CheckedHover);
  EXPECT_TRUE(form().Axis(2).ab_swap_caption_enabled);
  // Axis 0 has no swap stored, which shows that the flag for axis 2 does not spread.
  EXPECT_FALSE(form().Axis(0).ab_swap_caption_enabled);
  EXPECT_FALSE(form().List(ListKind::LeftHome, 1).enabled) << "Index Sensor Only";
  // With both over-travel lists of axis 3 at 2, its limit check frame and options are disabled.
  // Axis 2 keeps the defaults and stays enabled.
  EXPECT_FALSE(form().Axis(3).limit_check_frame_enabled);
  EXPECT_FALSE(form().Axis(3).direction.enabled);
  EXPECT_TRUE(form().Axis(2).limit_check_frame_enabled);
  // Mode 1 selects the no-direction option, where the default selects direction.
  EXPECT_TRUE(form().Axis(0).no_direction.selected);
}

}  // namespace
}  // namespace movanta_test
