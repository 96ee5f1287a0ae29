// A command program added in the editor and run on the lockstep simulated
// card, the encoder timer ticking between the card's cycles.
#include "card_fixture.h"
#include "movanta/editor_form.h"
#include "movanta/program_window.h"

namespace movanta_test {
namespace {

using movanta::EditorBox;
using movanta::MainButton;

const bool kBusConfigured = UseBusConfig(MOVANTA_LOCKSTEP_CARD_INI);

class ProgramCard : public CardTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(kBusConfigured);
    CardTest::SetUp();
    Apply();
    ASSERT_TRUE(program().SystemStarted);
    program().Press(MainButton::Testing);
  }
  void Add(int kind, std::initializer_list<std::pair<EditorBox, const char*>> texts) {
    movanta::EditorForm& editor = program().Editor();
    editor.cboMotionType_Click(kind);
    editor.SetText(EditorBox::Speed, "20000");
    for (const auto& [box, text] : texts) editor.SetText(box, text);
    editor.picCmdAdd_MouseDown();
  }
  // Ticks and cycles until the run ends; the highlights in order of change.
  std::vector<int> RunToTheEnd(int limit = 40000) {
    std::vector<int> highlights;
    for (int n = 0; n < limit && program().ProgramRunning; ++n) {
      program().tmrEncoder_Timer();
      if (program().ProgramRunning && (highlights.empty() || highlights.back() != program().HighlightRow)) {
        highlights.push_back(program().HighlightRow);
      }
      if (!bus().Advance(1)) break;
    }
    return highlights;
  }
};

TEST_F(ProgramCard, LineArcCircleLineRunToTheirPulseSums) {
  Add(0, {{EditorBox::DestX, "10000"}, {EditorBox::DestY, "0"}});
  Add(2, {});  // via (10000, 10000), end (20000, 0)
  Add(1, {{EditorBox::RefX, "5000"}, {EditorBox::RefY, "0"}});
  Add(0, {{EditorBox::DestX, "0"}, {EditorBox::DestY, "5000"}});
  ASSERT_EQ(program().RowCount, 4);
  program().Press(MainButton::Run);
  ASSERT_TRUE(program().ProgramRunning);
  // None while the first row runs, then the row before the running one; on
  // the last tick before the status reads stopped no command executes.
  EXPECT_EQ(RunToTheEnd(), (std::vector<int>{-1, 0, 1, 2, -1}));
  program().tmrEncoder_Timer();
  EXPECT_FALSE(program().ProgramRunning);
  const auto p = PulsePositions();
  EXPECT_NEAR(p[0], 30000, 1e-6);
  EXPECT_NEAR(p[1], 5000, 1e-6);
  EXPECT_EQ(program().CommandText[0], "30000");
  EXPECT_EQ(program().CommandText[1], "5000");
  CUR_COMMAND command{};
  loaded_.QMX_GetCurCommand(&command, movanta::kGroup);
  EXPECT_EQ(command.nCommandIndex, 0);
  EXPECT_TRUE(program().Button(MainButton::Run).control.FaceShown(buttara::Face::Blue));
  EXPECT_TRUE(program().Button(MainButton::Stop).control.FaceShown(buttara::Face::Gray));
}

TEST_F(ProgramCard, StopMidRunStopsTheStage) {
  Add(0, {{EditorBox::DestX, "100000"}, {EditorBox::DestY, "0"}});
  program().Press(MainButton::Run);
  for (int n = 0; n < 200; ++n) {
    program().tmrEncoder_Timer();
    ASSERT_TRUE(bus().Advance(1));
  }
  program().Press(MainButton::Stop);
  EXPECT_TRUE(RunUntilStopped());
  const double stopped_at = PulsePositions()[0];
  EXPECT_GT(stopped_at, 0);
  EXPECT_LT(stopped_at, 100000);
  for (int n = 0; n < 200; ++n) ASSERT_TRUE(bus().Advance(1));
  EXPECT_EQ(PulsePositions()[0], stopped_at);
  EXPECT_FALSE(program().ProgramRunning);
}

}  // namespace
}  // namespace movanta_test
