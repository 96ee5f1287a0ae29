// The apply chain on the recording library.
#include <sys/stat.h>

#include "program_fixture.h"

namespace movanta_test {
namespace {

using movanta::BoxKind;
using movanta::ListKind;
using movanta::MainButton;
using buttara::Face;

// One record for each of the four axes, in axis order.
const std::vector<std::string> kSetRecords = {"QMX_SetMachParam", "QMX_SetMachParam", "QMX_SetMachParam",
                                              "QMX_SetMachParam"};
// The apply presses Motion: the motion window's load applies the coordinate
// mode (directly and through its list) and the acceleration settings.
const std::vector<std::string> kMotionWindowLoad = {"QMX_SetIncrease", "QMX_SetIncrease", "QMX_SetAccStep",
                                                    "QMX_SetDecStep",  "QMX_SetAccType",  "QMX_SetDecType"};

// Flattens the groups into one list, so an expected sequence can mix single names with the shared
// blocks above.
std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// Follows the first apply through the library calls, the records handed over, the window change
// and the file. The whole call list is compared, so an added, missing or reordered call fails.
TEST_F(ProgramTest, FirstApplyDefinesTheGroupLoadsTheRecordsAndOpensTheLibrary) {
  // Only axis 0 gets its own values; the other axes show what the defaults turn into.
  PutSettings("MaxSpeed=3000\nHighLimit(0)=30000\nLowLimit(0)=-15000\nPulseMode(0)=2\nHomeType(0)=1\n"
              "SensorMode(0)=1\nFindHome(0)=1\nLeftHome(0)=1\nEncoderType(0)=1\nABPhaseSwap(0)=1\n"
              "OverTravelUp(0)=1\nOverTravelDown(0)=2\nCheckOTX=1\nCheckLimitSwitchMode=1\n");
  Start();
  // Drops the calls made during start-up, so index 0 below is the first call of the apply.
  recording_.Clear();
  Apply();

  EXPECT_EQ(Names(), Join({{"QMX_CloseAllGroups", "QMX_CreateGroup", "QMX_SetSysMaxSpeed"}, kSetRecords,
                           {"QMX_InitSystem", "QMX_SetOverTravelCheck", "QMX_EnableLimitSwitchCheck", "QMX_SetUnit"},
                           kMotionWindowLoad}));
  const std::vector<std::string> texts = recording_.Texts();
  EXPECT_EQ(texts[1], "QMX_CreateGroup(0, 1, 2, 3, -1, -1, 0)");
  // A MaxSpeed of 3000 pulses divided by 3000 pulses per unit gives 1.
  EXPECT_EQ(texts[2], "QMX_SetSysMaxSpeed(1)");
  // The records take indexes 3 to 6, after the three group and speed calls, which puts
  // QMX_InitSystem at 7.
  EXPECT_EQ(texts[3], "QMX_SetMachParam(record, 0, 0)");
  EXPECT_EQ(texts[6], "QMX_SetMachParam(record, 3, 0)");
  EXPECT_EQ(texts[7], "QMX_InitSystem(5, {2, 0x240, 0, 0}, 1)");
  EXPECT_EQ(texts[8], "QMX_SetOverTravelCheck(1, 0, 0, 0, 0, 0, 0)");
  EXPECT_EQ(texts[9], "QMX_EnableLimitSwitchCheck(1)");
  EXPECT_EQ(texts[10], "QMX_SetUnit(1, 0)");

  // An assertion and not an expectation: the lines below index into the records and must not run
  // if some are absent.
  ASSERT_EQ(recording_.records.size(), 4u);
  const MACH_PARAM& x = recording_.records[0];
  EXPECT_EQ(x.wDirection, 0);
  EXPECT_EQ(x.wRPM, 30000);
  EXPECT_EQ(x.dwPPR, 3000u);
  EXPECT_EQ(x.dfPitch, 1.0);
  EXPECT_EQ(x.dfGearRatio, 1.0);
  // The limits are converted like the speed: 30000 / 3000 = 10 and -15000 / 3000 = -5.
  EXPECT_EQ(x.dfHighLimit, 10.0);
  EXPECT_EQ(x.dfLowimit, -5.0);
  EXPECT_EQ(x.dfHighLimitMargin, 0.0);
  EXPECT_EQ(x.dfLowLimitMargin, 0.0);
  EXPECT_EQ(x.wPulseMode, 2);
  EXPECT_EQ(x.wPulseWidth, 24);
  EXPECT_EQ(x.wCommandMode, 0);
  EXPECT_EQ(x.HomeConfig.wType, 1);
  EXPECT_EQ(x.HomeConfig.wPhase0Dir, 1);
  EXPECT_EQ(x.HomeConfig.wPhase1Dir, 1);
  EXPECT_EQ(x.HomeConfig.wSensorMode, 1);
  EXPECT_EQ(x.HomeConfig.dfOffset, 0.0);
  EXPECT_EQ(x.EncoderConfig.wType, 1);
  EXPECT_EQ(x.EncoderConfig.wAInverse, 0);
  EXPECT_EQ(x.EncoderConfig.wBInverse, 0);
  EXPECT_EQ(x.EncoderConfig.wCInverse, 0);
  EXPECT_EQ(x.EncoderConfig.wABSwap, 1);
  EXPECT_EQ(x.EncoderConfig.wInputRate, 0) << "left to the library";
  EXPECT_EQ(x.wOverTravelUpSensorMode, 1);
  EXPECT_EQ(x.wOverTravelDownSensorMode, 2);
  // The file does not mention axis 1, so its limit comes from the default of 100000 pulses. The
  // expected value is written as the same division, because 33.33... has no exact double.
  EXPECT_EQ(recording_.records[1].dfHighLimit, 100000 / 3000.0);
  EXPECT_EQ(recording_.records[1].wPulseMode, 1);

  EXPECT_EQ(program().StatusRows(), std::vector<std::string>{" Initialize Successful  "});
  EXPECT_EQ(program().StatusSelected(), 0);
  EXPECT_TRUE(program().SystemStarted());
  EXPECT_TRUE(program().MotionWindowOpen());
  EXPECT_FALSE(program().ParameterWindowOpen());
  EXPECT_EQ(program().ParameterIfLoaded(), nullptr) << "the release closed the window";
  EXPECT_TRUE(program().Button(MainButton::Motion).visible);
  EXPECT_TRUE(program().Button(MainButton::Motion).control.FaceShown(Face::Gray));
  EXPECT_TRUE(program().Button(MainButton::Testing).visible);
  EXPECT_TRUE(program().Button(MainButton::Testing).control.FaceShown(Face::Blue));
  EXPECT_TRUE(program().Button(MainButton::Parameter).control.FaceShown(Face::Blue));
  EXPECT_TRUE(program().CoolBar2Visible());
  EXPECT_TRUE(program().StatusTimer().enabled);
  EXPECT_EQ(program().RunMode(), movanta::RunModes::LineMove);
  EXPECT_NE(FileText(SettingsFile()).find("MaxSpeed=3000\n"), std::string::npos) << "the release wrote the file";
}

// The second apply finds the system open, so QMX_UpdateMachParam stands where the first one had
// QMX_InitSystem, and the coordinate mode is sent right after it.
TEST_F(ProgramTest, LaterApplyReappliesWithoutOpeningAgainAndWritesNoSettings) {
  Start();
  Apply();
  // The first apply closed the parameter form, so this press builds a new one for the test to type
  // into.
  program().Press(MainButton::Parameter);
  ASSERT_TRUE(form().Visible());
  form().SetText(BoxKind::HighLimit, 2, "4500");
  // Taken after the new limit is typed and before the apply: equal text at the end shows that the
  // apply left the file alone.
  const std::string written = FileText(SettingsFile());
  recording_.Clear();
  Apply();

  EXPECT_EQ(Names(), Join({{"QMX_CloseAllGroups", "QMX_CreateGroup", "QMX_SetSysMaxSpeed"}, kSetRecords,
                           {"QMX_UpdateMachParam", "QMX_SetIncrease", "QMX_SetOverTravelCheck",
                            "QMX_EnableLimitSwitchCheck", "QMX_SetUnit"},
                           kMotionWindowLoad}));
  // 4500 / 3000 = 1.5, in the record of axis 2, the one that was edited.
  EXPECT_EQ(recording_.records[2].dfHighLimit, 1.5);
  EXPECT_EQ(program().ParameterIfLoaded(), nullptr) << "the Motion press inside the apply closed the window";
  EXPECT_TRUE(program().Button(MainButton::Motion).control.FaceShown(Face::Gray))
      << "the apply's press ran on after closing its own window, which went only afterwards";
  EXPECT_EQ(FileText(SettingsFile()), written) << "only the first apply's release writes";
  EXPECT_TRUE(program().MotionWindowOpen());

  program().ArrangeSettings([&](movanta::Settings& s) { s.CoordinateMode = 1; });
  program().Press(MainButton::Parameter);
  recording_.Clear();
  Apply();
  // Index 8 is the coordinate mode: three group and speed calls, four records and the update come
  // first.
  EXPECT_EQ(Names()[8], "QMX_SetAbsolute");
  program().ArrangeSettings([&](movanta::Settings& s) { s.CoordinateMode = 5; });
  program().Press(MainButton::Parameter);
  recording_.Clear();
  Apply();
  // With mode 5 the coordinate call drops out, and the call after it moves up to index 8.
  EXPECT_EQ(Names()[8], "QMX_SetOverTravelCheck") << "another mode sets neither";
}

TEST_F(ProgramTest, ARefusedRecordLogsItsRowAndTheChainGoesOn) {
  PutSettings("LowLimit(2)=3000\n");
  Start();
  recording_.answer = [](const movanta::LibraryCall& call) {
    // The match is on the full text with its arguments, so only the record of axis 2 is refused
    // and the other three succeed.
    return call.Text() == "QMX_SetMachParam(record, 2, 0)" ? -5.0 : 0.0;
  };
  Apply();
  // The refusal is logged before the success row, which shows that the chain ran on to its end.
  EXPECT_EQ(program().StatusRows(),
            (std::vector<std::string>{" QMX_SetMachParam Axis2 Refused (-5) ", " Initialize Successful  "}));
  EXPECT_TRUE(program().SystemStarted());
}

// A maximum speed the library refuses is reported like a refused record;
// the program goes back to the one the library holds, box included.
TEST_F(ProgramTest, ARefusedSystemMaximumIsReportedAndThePreviousOneKept) {
  // 60000 / 3000 = 20 is accepted by the first apply; only a speed of 0 is refused below, so there
  // is an earlier value to go back to.
  PutSettings("MaxSpeed=60000\n");
  Start();
  recording_.answer = [](const movanta::LibraryCall& call) {
    return call.Text() == "QMX_SetSysMaxSpeed(0)" ? -5.0 : 0.0;
  };
  Apply();
  program().Press(MainButton::Parameter);
  form().SetText(BoxKind::MaxSpeed, 0, "0");
  // Confirms that typing has already changed the setting, so the 60000 found later really was put
  // back.
  ASSERT_EQ(program().settings().MaxSpeed, 0);
  recording_.Clear();
  Apply();
  EXPECT_EQ(program().StatusRows().back(), " QMX_SetSysMaxSpeed Refused (-5) ");
  EXPECT_EQ(program().settings().MaxSpeed, 60000);
  EXPECT_EQ(program().library_max_speed(), 20);
  const auto names = Names();
  // One call means the refused 0 was tried once and the old speed was not sent again.
  EXPECT_EQ(std::count(names.begin(), names.end(), "QMX_SetSysMaxSpeed"), 1) << "the library still holds 20";
  // The form is built anew by this press, so its box shows the restored setting and not the typed
  // 0.
  program().Press(MainButton::Parameter);
  EXPECT_EQ(form().Box(BoxKind::MaxSpeed, 0).text, "60000");
}

TEST_F(ProgramTest, FailedInitSystemNamesTheResultKeepsTheEntriesAndEndsWithStatusOne) {
  Start();
  // Typed before the failing apply, so finding it in the file shows that entries are saved even
  // when the system does not open.
  form().SetText(BoxKind::HighLimit, 1, "1234");
  recording_.answer = [](const movanta::LibraryCall& call) { return call.name == "QMX_InitSystem" ? -1.0 : 0.0; };
  recording_.Clear();
  Apply();
  EXPECT_EQ(Names().back(), "QMX_InitSystem") << "nothing after the failed open";
  ASSERT_EQ(messages_.Shown().size(), 1u);
  EXPECT_NE(messages_.Shown()[0].text.find("QMX_InitSystem returned -1"), std::string::npos);
  EXPECT_EQ(messages_.Shown()[0].icon, platform::ui::MessageIcon::Critical);
  EXPECT_NE(FileText(SettingsFile()).find("HighLimit(1)=1234\n"), std::string::npos);
  // Status 1 sets this end apart from a normal Exit, which reports 0.
  EXPECT_EQ(end_status_, 1);
  EXPECT_FALSE(program().SystemStarted());
  // ButtonDown and ButtonUp return at once after End, so no call is added to the log.
  program().Press(MainButton::Exit);
  EXPECT_EQ(Names().back(), "QMX_InitSystem") << "an ended program takes no input";
}

TEST_F(ProgramTest, AnUnwritableSettingsFolderShowsTheFileAndTheError) {
  // The temporary stream closes at the end of the statement. A plain file used as a folder makes
  // reading and writing fail whatever rights the user running the test has.
  std::ofstream(folder_.path() / "blocker") << "a file where the folder should be";
  // A new program is needed for the blocked path, so the end callback has to be set again on it.
  program_ = std::make_unique<movanta::Program>(recording_, messages_, folder_.path() / "blocker" / "Parameter.txt");
  program_->OnEnd([this](int status) { end_status_ = status; });
  program_->Load();
  ASSERT_EQ(messages_.Shown().size(), 1u);
  // The words after the colon are the system's own text for the error; the last sentence is the
  // outcome that Load adds.
  EXPECT_EQ(messages_.Shown()[0].text, "Cannot read the settings file " + (folder_.path() / "blocker").string() +
                                           "/Parameter.txt: Not a directory. The program starts with its defaults.");
  EXPECT_EQ(program().settings().MaxSpeed, movanta::Settings{}.MaxSpeed);
  Apply();
  ASSERT_EQ(messages_.Shown().size(), 2u);
  EXPECT_NE(messages_.Shown()[1].text.find("Cannot write the settings file "), std::string::npos)
      << messages_.Shown()[1].text;
  EXPECT_NE(messages_.Shown()[1].text.find("blocker/Parameter.txt"), std::string::npos) << messages_.Shown()[1].text;
  program().Press(MainButton::Exit);
  // One message comes from the read at start-up, one from the write at the apply and one from the
  // write at Exit.
  EXPECT_EQ(messages_.Shown().size(), 3u);
  EXPECT_EQ(end_status_, 0) << "the program still ends normally";
}

// A settings path naming a FIFO is refused at once, with the words of the
// other settings-file failures, at start-up (which goes on with the defaults)
// and at Apply; nothing waits for a writer.
TEST_F(ProgramTest, ASettingsFileThatIsAFifoIsRefusedAtStartUpAndApply) {
  // Opening a FIFO for reading normally waits until something opens it for writing, so a program
  // that simply opened the path would hang here instead of failing.
  ASSERT_EQ(::mkfifo(SettingsFile().c_str(), 0600), 0);
  Start();
  ASSERT_EQ(messages_.Shown().size(), 1u);
  EXPECT_EQ(messages_.Shown()[0].text, "Cannot read the settings file " + SettingsFile().string() +
                                           ": is not a regular file. The program starts with its defaults.");
  EXPECT_EQ(program().settings().MaxSpeed, movanta::Settings{}.MaxSpeed);
  Apply();
  EXPECT_TRUE(program().SystemStarted());
  ASSERT_EQ(messages_.Shown().size(), 2u);
  // Unlike the read message, this one ends at the full stop: a failed write has no outcome
  // sentence.
  EXPECT_EQ(messages_.Shown()[1].text,
            "Cannot write the settings file " + SettingsFile().string() + ": is not a regular file.");
  // A write that renamed a new file over the path would have replaced the FIFO, so this also rules
  // out that kind of damage.
  EXPECT_TRUE(fs::is_fifo(SettingsFile())) << "left as it was";
}

TEST_F(ProgramTest, NonDirectionSensitiveOnOneTabSelectsAllAndReachesTheNextApply) {
  Start();
  // One click on axis 2 is enough: the loop expects the choice on all four axes, because the
  // library gets a single value for them together.
  form().ClickNoDirection(2);
  for (int i = 0; i < 4; ++i) {
    EXPECT_TRUE(form().Axis(i).no_direction.selected);
    EXPECT_FALSE(form().Axis(i).direction.selected);
  }
  Apply();
  const std::vector<std::string> texts = recording_.Texts();
  // The argument 1 is the clicked mode. The search ignores the position, since the order of calls
  // is covered by the first test.
  EXPECT_NE(std::find(texts.begin(), texts.end(), "QMX_EnableLimitSwitchCheck(1)"), texts.end());
}

TEST_F(ProgramTest, ListChoicesRunTheirHandlers) {
  Start();
  // Index 2 turns the LeftHome list of the same axis off and index 1 turns it on again, so the
  // handler works in both directions.
  form().SelectIndex(ListKind::HomeType, 1, 2);
  EXPECT_FALSE(form().List(ListKind::LeftHome, 1).enabled);
  form().SelectIndex(ListKind::HomeType, 1, 1);
  EXPECT_TRUE(form().List(ListKind::LeftHome, 1).enabled);

  // The limit check frame closes only when both over-travel lists stand at 2: one at 2 leaves it
  // open, the second closes it, and moving either back opens it again.
  form().SelectIndex(ListKind::OverTravelUp, 0, 2);
  EXPECT_TRUE(form().Axis(0).limit_check_frame_enabled);
  form().SelectIndex(ListKind::OverTravelDown, 0, 2);
  EXPECT_FALSE(form().Axis(0).limit_check_frame_enabled);
  EXPECT_FALSE(form().Axis(0).direction.enabled);
  EXPECT_FALSE(form().Axis(0).no_direction.enabled);
  form().SelectIndex(ListKind::OverTravelUp, 0, 1);
  EXPECT_TRUE(form().Axis(0).limit_check_frame_enabled);

  // Switched off first, so the true value below can only come from the encoder list's handler.
  program().ArrangeEncoderReadOn(false);
  form().SelectIndex(ListKind::EncoderType, 3, 2);
  EXPECT_EQ(program().settings().EncoderType[3], 2);
  EXPECT_TRUE(program().EncoderReadOn());
  form().SelectIndex(ListKind::PulseWidth, 3, 4);
  // The setting holds the width and not the list position: index 4 is stored as 120.
  EXPECT_EQ(program().settings().PulseWidth[3], 120);
}

// Two things are followed here, the stored value and the face: a press flips the value and keeps
// the hover look, and moving over the frame takes the hover look away.
TEST_F(ProgramTest, CheckPicturesToggleTheirValuesAndFaces) {
  Start();
  form().SoftwareLimitCheckMove(1);
  EXPECT_EQ(form().Axis(1).software_limit, movanta::CheckFace::UncheckedHover);
  form().PressSoftwareLimitCheck(1);
  EXPECT_EQ(program().settings().CheckOTY, 1);
  EXPECT_EQ(form().Axis(1).software_limit, movanta::CheckFace::CheckedHover);
  // The limit boxes follow the check: the low one is tested when it is set, the high one when it
  // is cleared.
  EXPECT_TRUE(form().Box(BoxKind::LowLimit, 1).enabled);
  form().FrameMove();
  EXPECT_EQ(form().Axis(1).software_limit, movanta::CheckFace::Checked);
  form().SoftwareLimitCheckMove(1);
  form().PressSoftwareLimitCheck(1);
  EXPECT_EQ(program().settings().CheckOTY, 0);
  EXPECT_FALSE(form().Box(BoxKind::HighLimit, 1).enabled);

  form().ClickABPhase(3);
  EXPECT_EQ(program().settings().ABPhaseSwap[3], 1);
  EXPECT_TRUE(form().Axis(3).ab_swap_caption_enabled);
  // A second click undoes the first, so the value returns to 0 and the face to unchecked.
  form().ClickABPhase(3);
  EXPECT_EQ(program().settings().ABPhaseSwap[3], 0);
  EXPECT_EQ(form().Axis(3).ab_swap, movanta::CheckFace::Unchecked);
}

}  // namespace
}  // namespace movanta_test
