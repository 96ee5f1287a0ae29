// The parameter load's plausibility check (for the drive and for a file),
// the save and the busy window.
#include <gtest/gtest.h>

#include <QTimer>
#include <filesystem>
#include <fstream>

#include "host_on_pty.h"
#include "kerv_sim/sim_control.h"

namespace drivara2 {
namespace {

using testing::HostOnPty;

// The part before the colon is the icon name that HostParts::IconName gives, so these expectations
// check the kind of box as well as its text.
const std::string kCommError = "stop:" + std::string(kCommunicationError);
const std::string kLoaded = "plain:The parameters are loaded from KERV successfully!!";
const std::string kFileLoaded =
    "plain:Load parameters from the file successfully!!\r\nClick OK to save the parameters to KERV.";
const std::string kSaved = "plain:Save parameters to KERV successfully!!";
const std::string kPxWrong = "warn:VOLQ mechanical pitch (PX.4) is wrong!!";
const std::string kPxSet = "info:VOLQ mechanical pitch (PX.4) is set to default value 640.";
const std::string kTiWrong = "warn:Dsp interrupt time (TI.1) is wrong!!";
const std::string kTiSet = "info:Dsp interrupt time (TI.1) is set to default value 250.";
const std::string kLmtWrong = "warn:Software limit parameters are wrong!!";
const std::string kLmtSet =
    "info:Soft limit is set to default value.\r\nX positive = 1000000, X negative = -1000000\r\n"
    "Y positive = 1000000, Y negative = -1000000";
const std::string kRpSet =
    "info:Power on setting parameter is set to default value.\r\nClose loop mode, Auto homing and auto alignment.";
const std::string kRpBoth =
    "stop:Power on settings parameter isn't correct.\r\nClose and open loop mode can't be selected both.";
const std::string kRpOpen =
    "stop:Power on settings parameter isn't correct.\r\nAuto homing or alignment can't be selected in open loop mode";

// One group with the values the drive or the file holds, and what each of the two load paths must
// do about it. Load and file boxes are kept apart because the paths can word a repair differently,
// as the MX row shows.
struct PlausibilityRow {
  const char* name;
  const char* keyword;
  std::vector<std::string> values;
  std::vector<std::string> load_boxes;  // before the success box
  std::string repair_line;              // sent by the load; empty: none
  std::vector<std::string> file_boxes;  // before the file's success box
};

// The rows sit on both sides of each limit. TI.1 passes at 249.9 and 500 but not at 249.8 or
// 500.1. PX.4 is refused as "640.0" although it equals the default 640, so the written form
// counts. A soft limit pair is wrong only when both its values are 0: "0 0 5 -5" is repaired, "0
// -5 0 5" is kept. RP adds up flags: 3 is close (1) plus open (2), 10 is open (2) plus homing (8),
// and the default 25 is 1 + 8 + 16.
std::vector<PlausibilityRow> PlausibilityRows() {
  const std::string mx_x = "Close loop force control direction in X axis (MX.1) is ";
  const std::string mx_r = "Close loop force control direction in rotational axis (MX.3) is ";
  return {
      {"PitchWrittenWithAPoint", "PX", {"1", "1", "1", "640.0"}, {kPxWrong, kPxSet}, "PX 1 1 1 640", {kPxWrong, kPxSet}},
      {"InterruptTimeBelow", "TI", {"249.8"}, {kTiWrong, kTiSet}, "TI 250", {kTiWrong, kTiSet}},
      {"InterruptTimeLowest", "TI", {"249.9"}, {}, "", {}},
      {"InterruptTimeHighest", "TI", {"500"}, {}, "", {}},
      {"InterruptTimeAbove", "TI", {"500.1"}, {kTiWrong, kTiSet}, "TI 250", {kTiWrong, kTiSet}},
      {"ForceDirections", "MX", {"0", "1", "0"},
       {"warn:" + mx_x + "wrong!!", "warn:" + mx_r + "wrong!!",
        "info:Close loop force control direction (MX.1~MX.3) is set to default value 1."},
       "MX 1 1 1",
       {"warn:" + mx_x + "wrong!!", "info:" + mx_x + "set to default value 1.", "warn:" + mx_r + "wrong!!",
        "info:" + mx_r + "set to default value 1."}},
      {"SoftLimitsBothZero", "LMT", {"0", "0", "5", "-5"}, {kLmtWrong, kLmtSet},
       "LMT 1000000 -1000000 1000000 -1000000", {kLmtWrong, kLmtSet}},
      {"SoftLimitsOneZeroEach", "LMT", {"0", "-5", "0", "5"}, {}, "", {}},
      {"PowerOnCloseAndOpen", "RP", {"3"}, {kRpBoth, kRpSet}, "RP 25", {kRpBoth, kRpSet}},
      {"PowerOnOpenWithHoming", "RP", {"10"}, {kRpOpen, kRpSet}, "RP 25", {kRpOpen, kRpSet}},
      {"PowerOnDefault", "RP", {"25"}, {}, "", {}},
      {"PowerOnNothing", "RP", {"0"}, {}, "", {}},
  };
}

// GoogleTest finds this overload by the argument's namespace and prints the row's name in a
// failure, where it would otherwise dump the bytes of the struct.
void PrintTo(const PlausibilityRow& row, std::ostream* os) { *os << row.name; }

class PlausibilityTable : public ::testing::TestWithParam<PlausibilityRow> {};

TEST_P(PlausibilityTable, LoadFromTheDriveRepairsAndSends) {
  const PlausibilityRow& row = GetParam();
  HostOnPty t;
  t.StartLoaded();
  // The values go in after start-up, so the start-up load saw a plausible drive and its boxes and
  // lines are already out of the count. The assertion stops a row whose values the store refuses,
  // which would otherwise test nothing.
  ASSERT_TRUE(t.drive.engine.Parameters().Write(row.keyword, row.values));
  t.host.mnuLoadParameters_Click();

  std::vector<std::string> boxes = row.load_boxes;
  boxes.push_back(kLoaded);
  EXPECT_EQ(t.NewBoxes(), boxes);
  const std::vector<std::string> lines = t.NewLines();
  // Five probe lines (the empty line, ID, VER, VER2 and SD) come first, then 47 standard and 4
  // stand-alone groups. What the drive received from the 57th line on can only be repairs.
  const std::size_t probe_and_load = 5 + 51;
  // Must stop the test here: with fewer lines the iterator below would start past the end of the
  // vector.
  ASSERT_GE(lines.size(), probe_and_load);
  const std::vector<std::string> repairs(lines.begin() + probe_and_load, lines.end());
  EXPECT_EQ(repairs, row.repair_line.empty() ? std::vector<std::string>{}
                                              : std::vector<std::string>{row.repair_line});
  EXPECT_EQ(t.host.ParametersLoaded, kTrue);
  // Holds for every row, repaired or not: a load alone does not count as saved.
  EXPECT_EQ(t.host.ParametersSaved, kFalse);
  EXPECT_EQ(t.host.Main().caption, "Drivara 2");
  EXPECT_TRUE(t.host.Main().enabled);
}

// The file names a single group; the table keeps what start-up loaded for the others. A repair
// changes the table and reaches the drive inside the save that follows, so no row's repair_line
// may show up as an extra command.
TEST_P(PlausibilityTable, ParameterFileRepairsInTheTableOnly) {
  const PlausibilityRow& row = GetParam();
  HostOnPty t;
  t.StartLoaded();
  const std::filesystem::path file = t.dir.path() + "/params.txt";
  std::string line = row.keyword;
  for (const std::string& v : row.values) line += " " + v;
  // Binary mode keeps the written CR LF pairs exactly as they stand here.
  std::ofstream(file, std::ios::binary) << "KERV START\r\n\r\n" << line << "\r\nKERV END\r\n\r\n";
  t.files.Script(file);
  t.host.mnuFileLoadParam_Click();

  std::vector<std::string> boxes = row.file_boxes;
  boxes.push_back(kFileLoaded);
  boxes.push_back(kSaved);
  EXPECT_EQ(t.NewBoxes(), boxes);
  // Nothing but the save (46 groups and "WE") and the servo state query.
  const std::vector<std::string> lines = t.NewLines();
  // 46 groups, "WE" and "FX" make 48. A repair sent on its own would make 49 and shift the indexes
  // checked below.
  ASSERT_EQ(lines.size(), 48u);
  EXPECT_EQ(lines[0].substr(0, 3), "SD ");
  EXPECT_EQ(lines[46], "WE");
  EXPECT_EQ(lines[47], "FX");
  EXPECT_EQ(t.host.ParametersLoaded, kTrue);
}

// Each of the two tests runs once per row. The row name becomes part of the test name, so it must
// be unique and hold no blanks or punctuation.
INSTANTIATE_TEST_SUITE_P(Host, PlausibilityTable, ::testing::ValuesIn(PlausibilityRows()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Load, ARepairWhoseWriteTimesOutFailsTheLoad) {
  HostOnPty t;
  t.StartLoaded();
  t.drive.engine.Parameters().Write("PX", {"1", "1", "1", "640.0"});
  // The replacement handler tells a query from a write by its arguments. "PX" alone is answered
  // with the implausible pitch, which provokes the repair; "PX 1 1 1 640" then turns the drive
  // mute, so just the repair's answer is missing.
  t.drive.engine.AddCommand("PX", [](kerv_sim::DriveEngine& e, const kerv_sim::CommandLine& c) {
    if (c.args.empty())
      e.Reply(" 1 1 1 640.0");
    else
      e.Faults().mute = true;
  });
  t.host.mnuLoadParameters_Click();
  // The "set to default value" box is absent: it may appear only once the drive has taken the
  // repair.
  EXPECT_EQ(t.NewBoxes(), (std::vector<std::string>{kPxWrong, kCommError,
                                                    "stop:The procedure of loading parameters is failure!"}));
  EXPECT_EQ(t.host.ParametersLoaded, kFalse);
  // The failed repair stays in the table.
  EXPECT_EQ((*t.table.Find("PX"))[4], "640");
  EXPECT_FALSE(t.host.Main().Enabled("mnuSaveParameters"));
}

// The pitch check reads PX.4, which a two-value answer does not have. The load has to fail on the
// count before that check, hence the failure box without a pitch warning.
TEST(Load, AGroupAnsweredShortFailsTheLoadWithoutReadingPastIt) {
  HostOnPty t;
  t.StartLoaded();
  // The reply text is compared to make sure the simulator took the command; otherwise the load
  // would succeed for the wrong reason.
  EXPECT_EQ(kerv_sim::RunControlCommand(t.drive.engine, "short PX 2"), "PX holds 2 values\n");
  t.host.mnuLoadParameters_Click();
  EXPECT_EQ(t.NewBoxes(), (std::vector<std::string>{"stop:The procedure of loading parameters is failure!"}));
  EXPECT_EQ(t.host.ParametersLoaded, kFalse);
  EXPECT_EQ(t.host.ParametersSaved, kFalse);
}

TEST(Load, TheLoadMenuAgainstTheBootMonitorLoadsNothing) {
  HostOnPty t;
  t.StartLoaded();
  // Set by hand because a load leaves it false, and the last checks must show that the refused
  // load clears it.
  t.host.ParametersSaved = kTrue;
  t.drive.engine.EnterBootMonitor();
  t.host.mnuLoadParameters_Click();
  EXPECT_EQ(t.NewBoxes(), (std::vector<std::string>{"warn:This function can't be executed in monitor program."}));
  // The probe ends at ID once the drive answers as the monitor: no version query and no group
  // query follows.
  EXPECT_EQ(t.NewLines(), (std::vector<std::string>{"", "ID"}));
  EXPECT_EQ(t.host.ProgramMode, kMonitorProgram);
  EXPECT_EQ(t.host.ParametersLoaded, kFalse);
  EXPECT_EQ(t.host.ParametersSaved, kFalse);
  EXPECT_TRUE(t.host.Main().enabled);
}

TEST(Save, SendsEveryStandardGroupButTheServoStateThenWe) {
  HostOnPty t;
  t.StartLoaded();
  t.host.mnuSaveParameters_Click();
  const std::vector<std::string> lines = t.NewLines();
  // 47 standard groups without FX are 46 lines, and "WE" is the last.
  ASSERT_EQ(lines.size(), 47u);
  const std::vector<std::string> keywords = SplitAtBlanks(StandardGroupList);
  std::size_t k = 0;
  for (std::size_t i = 0; i < 46; ++i, ++k) {
    // From FX on, k runs one ahead of i, so each sent line is still compared with its own keyword.
    if (keywords[k] == "FX") ++k;
    // The table's string is cut to the length of the logged line, so anything longer at its end is
    // ignored. An empty line would pass this check; the next one, keyword plus blank, rules that
    // out.
    EXPECT_EQ(lines[i], t.table.Combine_CommandString(keywords[k]).substr(0, lines[i].size()));
    EXPECT_EQ(lines[i].substr(0, keywords[k].size() + 1), keywords[k] + " ");
  }
  EXPECT_EQ(lines.back(), "WE");
  EXPECT_EQ(t.NewBoxes(), (std::vector<std::string>{kSaved}));
  EXPECT_EQ(t.host.ParametersSaved, kTrue);
  EXPECT_EQ(t.host.Main()["prbDrivara2"].value, 0);
  EXPECT_EQ(t.host.Main()["prbDrivara2"].max, 46);
}

TEST(Save, AnEmptyGroupIsSkippedNotSentAsAnEmptyLine) {
  HostOnPty t;
  t.StartLoaded();
  // An empty line is itself something the drive receives, as in the probe, so a group without
  // content must be left out altogether. 45 groups and "WE" remain.
  t.table.Find("DM1")->clear();
  t.host.mnuSaveParameters_Click();
  const std::vector<std::string> lines = t.NewLines();
  EXPECT_EQ(lines.size(), 46u);
  for (const std::string& line : lines) EXPECT_FALSE(line.empty());
  EXPECT_EQ(t.host.ParametersSaved, kTrue);
}

TEST(Save, AMuteDriveEndsTheSaveAndResetsTheWindow) {
  HostOnPty t;
  t.StartLoaded();
  t.drive.engine.Faults().mute = true;
  t.host.mnuSaveParameters_Click();
  // A mute drive still logs what it receives, so the count shows that the save gave up after the
  // first unanswered group.
  EXPECT_EQ(t.NewLines().size(), 1u);  // the first group only; no "WE"
  EXPECT_EQ(t.NewBoxes(), (std::vector<std::string>{kCommError}));
  EXPECT_EQ(t.host.ExchangeResult, -1);
  EXPECT_EQ(t.host.ParametersLoaded, kFalse);
  EXPECT_FALSE(t.host.Main().Enabled("chkSVON"));
  EXPECT_TRUE(t.host.Main().enabled);
}

TEST(Save, WhileItWaitsTheWindowIsDisabledAndRefusesToClose) {
  HostOnPty t;
  t.StartLoaded();
  t.drive.engine.Faults().reply_delay_ms = 30;
  bool looked = false;
  bool busy = false, enabled = true, refused_close = false;
  // The click below waits in an event loop, which lets this timer fire at 5 ms while the answer is
  // held back for 30 ms. The results are stored and checked afterwards, when the wait is over.
  QTimer::singleShot(5, [&] {
    looked = true;
    busy = t.host.Busy();
    enabled = t.host.Main().enabled;
    refused_close = t.host.Form_Unload();
  });
  t.host.mnuWE_Command_Click();
  // If the click had returned without running events, the flags below would still hold their
  // initial values and mean nothing.
  ASSERT_TRUE(looked);
  EXPECT_TRUE(busy);
  EXPECT_FALSE(enabled);
  // Form_Unload returns true when it refuses to close; the port must then still be open.
  EXPECT_TRUE(refused_close);
  EXPECT_TRUE(t.port.IsOpen());
  EXPECT_FALSE(t.host.Busy());
  EXPECT_TRUE(t.host.Main().enabled);
  EXPECT_EQ(t.NewBoxes(), (std::vector<std::string>{"plain:Saving parameters to EEPROM successfully!"}));
}

}  // namespace
}  // namespace drivara2
