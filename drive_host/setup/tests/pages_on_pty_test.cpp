// Every setup page against the simulated drive: what it loads, the lines its
// OK sends and the table after, a mute drive, and the close refused while a
// write waits.
#include <gtest/gtest.h>

#include <QTimer>
#include <set>

#include "kerv_sim/sim_control.h"
#include "page_fixture.h"

namespace drivara2::setup {
namespace {

using testing::kAdvOk;
using testing::kCommError;
using testing::kMainOk;
using testing::kReload;
using testing::PageOnPty;

using Pairs = std::vector<std::pair<std::string, std::string>>;

// The mute test relies on more than the field notes say: sent and after must not be empty, and
// their first entries must belong to the same group, because that group is the one expected to
// fail.
struct PageRow {
  const char* name;  // test name
  std::string page;
  std::vector<std::string> table;  // lines put into the table after the load
  Pairs loaded;                    // control -> what it shows after Form_Load
  Pairs edits;                     // the operator's edits, in order
  std::vector<std::string> sent;   // lines the drive got from OK
  std::vector<std::string> after;  // groups in the table after OK
  std::vector<std::string> boxes;  // boxes OK showed
};

// These lines are longer than what some pages send. The plain homing page sends the first five GSS
// elements and leaves 50 50 in the table, so its sent line and its after line differ in length.
const std::string kGss = "GSS 0.5 0.3 100 10 20 50 50";
const std::string kGp = "GP 1 -1 10 20 30 40 2 0 5 6";
const std::string kSd = "SD 1 10 2 0.5 0.5";
// The PID page sends three elements of each gain line and the filter page five; the sixth stays in
// the table and goes to the drive from neither.
const std::vector<std::string> kGains = {"KX 10 2 0 7 0.5 0", "KY 11 3 1 7 0.25 0", "KF 8 1 0 7 1 0"};
const std::string kLt = "LT 100 200 1 0.5 30";
const std::string kCls = "CLS 10 1 0.5 20 100 2 5 10";
// RP is a sum of the check boxes' bits: 25 is 1 + 8 + 16, so bits 0, 3 and 4 are ticked. With 63
// all are ticked, which selects close and open loop together; OK then shows a refusal, this
// notice, and writes 25 instead. -1 is not read as all bits set: the boxes start empty, and
// ticking bit 0 sends 1.
const std::string kRpDefault =
    "info:Power on setting parameter is set to default value.\r\nClose loop mode, Auto homing and auto alignment.";

// Some rows pin down how odd input is handled. In the calibration row 12abc becomes 12, -3 becomes
// 1 and 1.5 becomes 1; a flag of 2 shows an unticked box and is sent as 0. An SD mode of 7 matches
// neither option, so both stay off and the 7 is sent back unchanged. A page may have several rows,
// but each needs its own test name.
std::vector<PageRow> Rows() {
  return {
      {"Homing", "frmSettings_Homing", {kGss}, {{"txtGSS_P5", "20"}}, {{"txtGSS_P5", "25.0"}},
       {"GSS 0.5 0.3 100 10 25"}, {"GSS 0.5 0.3 100 10 25 50 50"}, {kMainOk}},
      {"HomingAdvanced", "frmSettings_Homing_Adv", {kGss, kGp},
       {{"txtGSS_P1", "0.5"}, {"txtGP_P10", "6"}, {"optX_P", "1"}, {"optX_N", "0"}, {"optY_N", "1"},
        {"optX_OriginMode_L", "0"}, {"optX_OriginMode_R", "0"}, {"optY_OriginMode_R", "1"}},
       {{"optX_N", ""}, {"txtGSS_P7", "60"}, {"txtGP_P5", "35"}},
       {"GSS 0.5 0.3 100 10 20 50 60", "GP -1 -1 10 20 35 40 2 0 5 6"},
       {"GSS 0.5 0.3 100 10 20 50 60", "GP -1 -1 10 20 35 40 2 0 5 6"}, {kAdvOk}},
      {"InPosition", "frmSettings_InPosition", {"INP 10 100"}, {{"txtINP_P1", "10"}}, {{"txtINP_P1", "12.50"}},
       {"INP 12.5 100"}, {"INP 12.5 100"}, {kMainOk}},
      {"SoftLimit", "frmSettings_SoftLimit", {"LMT 1000 -1000 2000 -2000"}, {{"txtLMT_P4", "-2000"}},
       {{"txtLMT_P1", "0"}, {"txtLMT_P2", "-500"}}, {"LMT 0 -500 2000 -2000"}, {"LMT 0 -500 2000 -2000"}, {kMainOk}},
      {"TrackingError", "frmSettings_ER", {"ER 5 10 50"}, {{"txtError_RMax", "50"}}, {}, {"ER 5 10 50"},
       {"ER 5 10 50"}, {kMainOk}},
      {"Pulse", "frmSettings_Pulse", {kSd}, {{"optSD_P1_Pulse", "1"}, {"txtSD_P5", "0.5"}},
       {{"txtSD_P4", "0.25"}}, {"SD 1 10 2 0.25 0.5"}, {"SD 1 10 2 0.25 0.5"}, {kMainOk}},
      {"PulseOptionMatchingNothing", "frmSettings_Pulse", {"SD 7 10 2 0.5 0.5"},
       {{"optSD_P1_Pulse", "0"}, {"optSD_P1_Stand", "0"}}, {}, {"SD 7 10 2 0.5 0.5"}, {"SD 7 10 2 0.5 0.5"},
       {kMainOk}},
      {"PulseAdvanced", "frmSettings_Pulse_Adv", {kSd}, {{"txtSD_P3", "2"}}, {{"txtSD_P2", "20"}, {"txtSD_P3", "0"}},
       {"SD 1 20 0"}, {"SD 1 20 0 0.5 0.5"}, {kAdvOk}},
      {"PowerOnDefault", "frmSettings_Boot", {"RP 25"},
       {{"chkRP_P1_bit0", "1"}, {"chkRP_P1_bit1", "0"}, {"chkRP_P1_bit2", "0"}, {"chkRP_P1_bit3", "1"},
        {"chkRP_P1_bit4", "1"}, {"chkRP_P1_bit5", "0"}},
       {}, {"RP 25"}, {"RP 25"}, {kMainOk}},
      {"PowerOnMinusOne", "frmSettings_Boot", {"RP -1"},
       {{"chkRP_P1_bit0", "0"}, {"chkRP_P1_bit3", "0"}, {"chkRP_P1_bit5", "0"}}, {{"chkRP_P1_bit0", "1"}},
       {"RP 1"}, {"RP 1"}, {kMainOk}},
      {"PowerOnAll", "frmSettings_Boot", {"RP 63"},
       {{"chkRP_P1_bit0", "1"}, {"chkRP_P1_bit1", "1"}, {"chkRP_P1_bit2", "1"}, {"chkRP_P1_bit5", "1"}}, {},
       {"RP 25"}, {"RP 25"},
       {"stop:Power on settings parameter isn't correct.\r\nClose and open loop mode can't be selected both.",
        kRpDefault, kMainOk}},
      {"Pid", "frmSettings_PID", kGains, {{"txtK_Y_P2", "3"}, {"txtK_R_P1", "8"}}, {{"txtK_Y_P2", "4"}},
       {"KX 10 2 0", "KY 11 4 1", "KF 8 1 0"}, {"KX 10 2 0 7 0.5 0", "KY 11 4 1 7 0.25 0", "KF 8 1 0 7 1 0"},
       {kMainOk}},
      {"Filter", "frmSettings_Filter", kGains, {{"txtK_Y_P5", "0.25"}}, {{"txtK_R_P5", "0.75"}},
       {"KX 10 2 0 7 0.5", "KY 11 3 1 7 0.25", "KF 8 1 0 7 0.75"},
       {"KX 10 2 0 7 0.5 0", "KY 11 3 1 7 0.25 0", "KF 8 1 0 7 0.75 0"}, {kMainOk}},
      {"FieldWeakening", "frmSettings_LT", {kLt}, {{"txtLT_P1", "100"}, {"txtLT_P2", "200"}, {"txtLT_P5", "30"}},
       {{"txtLT_P2", "250"}, {"txtLT_P5", "45"}}, {"LT 100 250 1 0.5 45"}, {"LT 100 250 1 0.5 45"}, {kMainOk}},
      {"FieldWeakeningAdvanced", "frmSettings_LT_Adv", {kLt},
       {{"labLT_P1", "100"}, {"labLT_P2", "200"}, {"txtLT_P3", "1"}, {"txtLT_P4", "0.5"}}, {{"txtLT_P4", "0.25"}},
       {"LT 100 200 1 0.25 30"}, {"LT 100 200 1 0.25 30"}, {kAdvOk}},
      {"Calibration", "frmInitinalize_1_CLS", {kCls}, {{"txtCLS_P1", "10"}, {"chkCLS_P2", "1"}, {"txtCLS_P8", "10"}},
       {{"txtCLS_P1", "12abc"}, {"txtCLS_P4", "-3"}, {"txtCLS_P3", "1.5"}}, {"CLS 12 1 1 1 100 2 5 10"},
       {"CLS 12 1 1 1 100 2 5 10"}, {kMainOk}},
      {"CalibrationFlagTwo", "frmInitinalize_1_CLS", {"CLS 10 2 0.5 20 100 2 5 10"}, {{"chkCLS_P2", "0"}}, {},
       {"CLS 10 0 0.5 20 100 2 5 10"}, {"CLS 10 0 0.5 20 100 2 5 10"}, {kMainOk}},
      {"MotorType", "frmMotor_Parameters", {"RF 1 -3 0.9646 0 113"}, {{"cboMotor_Type", "3"}},
       {{"cboMotor_Type", "1"}}, {"RF 1 -3 -0.29 0 248"}, {"RF 1 -3 -0.29 0 248"},
       {"plain:Saving the motor fundamental parameters to KERV has finished successfully!"}},
  };
}

// GoogleTest finds this by argument lookup, so it must stay in the namespace of PageRow. Without
// it a failing case would be printed as raw bytes instead of its name.
void PrintTo(const PageRow& row, std::ostream* os) { *os << row.name; }

class PageTable : public ::testing::TestWithParam<PageRow> {};

// The loaded values are checked before any edit, because the edits change the same controls. Edits
// then run in the row's order, which matters where one box is judged against another: the
// soft-limit row sets 0 and then -500.
TEST_P(PageTable, LoadsWritesAndReports) {
  const PageRow& row = GetParam();
  PageOnPty p(row.page, row.table);
  for (const auto& [control, shown] : row.loaded) EXPECT_EQ(p.Shown(control), shown) << control;
  for (const auto& [control, value] : row.edits) p.Edit(control, value);
  p.page->Ok();
  EXPECT_EQ(p.t.NewLines(), row.sent);
  // The keyword is the text before the first space, so "GSS 0.5 0.3" is looked up as GSS and the
  // whole group is compared, including elements the page did not send.
  for (const std::string& group : row.after)
    EXPECT_EQ(p.Group(group.substr(0, group.find(' '))), group);
  EXPECT_EQ(p.t.NewBoxes(), row.boxes);
  EXPECT_EQ(p.t.host.ParametersSaved, kFalse);
  EXPECT_EQ(p.t.host.ParametersLoaded, kTrue);
  EXPECT_FALSE(p.page->Busy());
  EXPECT_FALSE(p.page->Unloaded());  // pages stay open after OK
}

// Edits are made while the drive still answers, so OK is the only step that meets the silence. The
// failure must clear the loaded state, and that state alone must stop the second OK.
TEST_P(PageTable, AMuteDriveFailsOnceAndTheNextOkAsksForAReload) {
  const PageRow& row = GetParam();
  PageOnPty p(row.page, row.table);
  for (const auto& [control, value] : row.edits) p.Edit(control, value);
  p.t.host.ParametersSaved = kTrue;
  p.t.drive.engine.Faults().mute = true;
  p.page->Ok();
  // The first line only: a page writing several groups stops at the failure.
  EXPECT_EQ(p.t.NewLines(), std::vector<std::string>{row.sent.front()});
  // The expected boxes come from the good run: success messages are dropped and earlier refusals
  // kept. For the row with RP 63 that leaves the stop and info boxes, followed by the
  // communication error.
  std::vector<std::string> boxes;
  for (const std::string& b : row.boxes)
    if (b.rfind("plain:", 0) != 0) boxes.push_back(b);  // refusals before the send stay
  boxes.push_back(kCommError);
  EXPECT_EQ(p.t.NewBoxes(), boxes);
  EXPECT_EQ(p.t.host.ParametersLoaded, kFalse);  // Reset_Object_State ran
  EXPECT_FALSE(p.t.host.Main().Enabled("chkSVON"));
  EXPECT_EQ(p.t.host.ParametersSaved, kFalse);
  EXPECT_FALSE(p.page->Busy());
  // The table keeps the page's texts of the group that failed.
  EXPECT_EQ(p.Group(row.after.front().substr(0, row.after.front().find(' '))).substr(0, row.sent.front().size()),
            row.sent.front());

  // The drive answers again, so if the second OK sends nothing, the reason is the lost loaded
  // state and not the drive.
  p.t.drive.engine.Faults().mute = false;
  // The raw log size is taken because even one extra line of any kind would be wrong here.
  const std::size_t lines = p.t.drive.engine.CommandLog().size();
  p.page->Ok();
  EXPECT_EQ(p.t.drive.engine.CommandLog().size(), lines);
  EXPECT_EQ(p.t.NewBoxes().back(), kReload);
}

TEST_P(PageTable, CloseIsRefusedWhileAWriteWaits) {
  const PageRow& row = GetParam();
  PageOnPty p(row.page, row.table);
  for (const auto& [control, value] : row.edits) p.Edit(control, value);
  // The delay must be longer than the 5 ms of the timer below, so that the timer fires while the
  // first reply is still awaited.
  p.t.drive.engine.Faults().reply_delay_ms = 30;
  bool looked = false, refused = false, busy = false;
  // OK runs the event loop while it waits, which is what lets this timer fire inside it. The
  // results are only stored here and judged after OK has returned. The captures are references to
  // locals, so the timer must have fired before the test ends.
  QTimer::singleShot(5, [&] {
    looked = true;
    busy = p.page->Busy();
    refused = p.page->Form_Unload();
  });
  p.page->Ok();
  // Without this check the test would say nothing about closing during a write if OK returned
  // before the timer fired.
  ASSERT_TRUE(looked);
  EXPECT_TRUE(busy);
  EXPECT_TRUE(refused);
  // False means the close is allowed: the refusal lasts only as long as the write.
  EXPECT_FALSE(p.page->Form_Unload());
}

// The row's name becomes part of the test name, so it may hold only letters, digits and
// underscores and must not repeat.
INSTANTIATE_TEST_SUITE_P(Setup, PageTable, ::testing::ValuesIn(Rows()),
                         [](const auto& info) { return std::string(info.param.name); });

// The set removes repeated pages, such as the three rows for frmSettings_Boot, so 18 rows count as
// 14 pages. A page added to AllPages without a row here makes this test fail.
TEST(PageTable, CoversEveryPage) {
  std::set<std::string> covered;
  for (const PageRow& row : Rows()) covered.insert(row.page);
  EXPECT_EQ(covered.size(), AllPages().size());
}

}  // namespace
}  // namespace drivara2::setup
