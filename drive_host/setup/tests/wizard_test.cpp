// The initialisation wizard against the simulated drive on the lockstep
// link: a whole run with its log and boxes, the three questions, the grid's
// colours and short replies, a mute drive mid-refresh, each exchange's own
// time-out, many moves back and forth, and the close refused mid-exchange.
#include <gtest/gtest.h>

#include "drivara2_host/plausibility.h"
#include "wizard_fixture.h"

namespace drivara2::setup {
namespace {

using platform::ui::MessageAnswer;
using testing::Concat;
using testing::Lines;
using testing::WizardOnLockstep;
using W = WizardOnLockstep;

// Joins a table row with single spaces, keyword included, as in "NN3 -3 1.96". The row must exist,
// because the result of Find is dereferenced unchecked.
std::string Row(const ParameterTable& t, const char* keyword) {
  std::string out;
  for (const std::string& e : *t.Find(keyword)) out += (out.empty() ? "" : " ") + e;
  return out;
}

TEST(Wizard, AWholeRunWithItsLogAndBoxes) {
  W w;
  std::vector<std::string> grid_at_load, grid_after_cl;
  // Each flag starts as the opposite of what is expected later, so a step that does not run fails
  // the test.
  bool ff_enabled_at_load = true, ff_enabled_after_np = false, ff_enabled_after_ff = true;
  Lines nps_labels, ff_labels;
  w.steps = {
      [&](WizardPage& p) {
        // The page has already done its first refresh when the step runs, so this captures the
        // values from before calibration.
        for (const SensorCell& c : kSensorCells) grid_at_load.push_back(p.form()[c.ratio_label].text);
        EXPECT_EQ(p.Colour("labX1_A_P2"), TextColour::kRed);  // the drive's 0.98 before calibration
        W::P1(p).cmdCL_Click();
        for (const SensorCell& c : kSensorCells) {
          grid_after_cl.push_back(p.form()[c.offset_label].text + "/" + p.form()[c.ratio_label].text);
          EXPECT_EQ(p.Colour(c.offset_label), TextColour::kButtonText);
          EXPECT_EQ(p.Colour(c.ratio_label), TextColour::kButtonText);
        }
        W::P1(p).cmdCLS_Open_Click();
        W::P1(p).cmdNext_Click();  // calibrated: no question
      },
      [&](WizardPage& p) {
        ff_enabled_at_load = p.form().Enabled("cmdFF_Display");
        // The click sends NP and then reads NPS again, which gives two boxes. Only after it is the
        // sub-period display enabled, and using that display disables it again.
        W::P2(p).cmdNP_Click();
        ff_enabled_after_np = p.form().Enabled("cmdFF_Display");
        W::P2(p).cmdFF_Display_Click();
        ff_enabled_after_ff = p.form().Enabled("cmdFF_Display");
        for (int i = 1; i <= 3; ++i) {
          nps_labels.push_back(p.form()["labNPS_P" + std::to_string(i)].text);
          ff_labels.push_back(p.form()["labFF_P" + std::to_string(i)].text);
        }
        W::P2(p).cmdNext_Click();
      },
      [&](WizardPage& p) {
        W::P3(p).cmdLNS_Click();
        W::P3(p).cmdFinish_Click();
      },
  };
  // Set beforehand so that the kFalse expected at the end shows that the run itself cleared it.
  w.h.host.ParametersSaved = kTrue;
  w.wizard->Run();

  EXPECT_EQ(w.names, (Lines{"frmInitinalize_1", "frmInitinalize_2", "frmInitinalize_3"}));
  // The first six reads come from page 1's load and the next six from the refresh after CL. The
  // first NPS is page 2's load, the second the refresh after NP. Opening the calibration view
  // sends nothing.
  EXPECT_EQ(w.h.NewLines(),
            Concat({testing::kNNReads, {"CL"}, testing::kNNReads, {"NPS", "NP", "NPS", "FF", "LNS"}}));
  // The loads' own reads show no box. The CL and NP clicks give two each, one for the procedure
  // and one for the refresh, and FF and LNS give one each: six in all.
  EXPECT_EQ(w.h.NewBoxes(), (Lines{testing::kCalibrated, testing::kNNLoaded, testing::kSubPeriodDone,
                                   testing::kNPSLoaded, testing::kSubPeriodDone, testing::kLNSDone}));
  EXPECT_EQ(grid_at_load, (Lines{"0.98", "1.01", "0.99", "1.02", "1", "0.97"}));
  EXPECT_EQ(grid_after_cl, (Lines{"12/2.01", "-8/1.98", "5/2.03", "-3/1.96", "7/2", "-11/1.99"}));
  // The fourth grid cell and the table row must agree after the refresh: "-3/1.96" on the page, -3
  // and 1.96 in NN3.
  EXPECT_EQ(Row(w.h.table, "NN3"), "NN3 -3 1.96");
  EXPECT_EQ(w.calibration_opened, 1);
  EXPECT_FALSE(ff_enabled_at_load);
  EXPECT_TRUE(ff_enabled_after_np);
  EXPECT_FALSE(ff_enabled_after_ff);
  EXPECT_EQ(nps_labels, (Lines{"640.2", "639.7", "640.4"}));
  EXPECT_EQ(ff_labels, nps_labels);
  EXPECT_EQ(Row(w.h.table, "NPS"), "NPS 640.2 639.7 640.4");
  // Element 0 of the row is the keyword, so the three values begin at index 1.
  EXPECT_EQ(w.h.table.FF, (Lines{"FF", "640.2", "639.7", "640.4"}));
  EXPECT_EQ(w.h.host.ParametersLoaded, kTrue);
  EXPECT_EQ(w.h.host.ParametersSaved, kFalse);
  EXPECT_EQ(w.wizard->PagesAlive(), 0);
}

// Each question answered No keeps its page; Yes moves on (or ends).
TEST(Wizard, TheThreeQuestionsAnsweredNoAndYes) {
  const Lines all_pages = {"frmInitinalize_1", "frmInitinalize_2", "frmInitinalize_3"};
  const Lines all_questions = {testing::kAskCalibrate, testing::kAskAlignment, testing::kAskFinish};
  // Every other question is answered Yes, so a Yes goes on to the end.
  const struct {
    int page;  // the page whose question is answered
    MessageAnswer answer;
    Lines pages;
    Lines question_boxes;
  } cases[] = {
      {1, MessageAnswer::No, {"frmInitinalize_1"}, {testing::kAskCalibrate}},
      {1, MessageAnswer::Yes, all_pages, all_questions},
      {2, MessageAnswer::No, {"frmInitinalize_1", "frmInitinalize_2"}, {testing::kAskCalibrate, testing::kAskAlignment}},
      {2, MessageAnswer::Yes, all_pages, all_questions},
      {3, MessageAnswer::No, all_pages, all_questions},
      {3, MessageAnswer::Yes, all_pages, all_questions},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.page) + (c.answer == MessageAnswer::Yes ? " Yes" : " No"));
    W w;
    bool stayed = false;
    // Builds the step for one page. The answer is queued before the press because the question is
    // asked inside the click. Page and press are copied since they are parameters of ask and end
    // with its call, while the step runs later. For the case of page 2 with No, page 1 gets Yes,
    // page 2 gets No and stays open, and page 3 is not reached.
    const auto ask = [&](int page, const std::function<void(WizardPage&)>& press) {
      return [&, page, press](WizardPage& p) {
        w.Answer(page == c.page ? c.answer : MessageAnswer::Yes);
        press(p);
        if (page == c.page) stayed = !p.Unloaded();
      };
    };
    w.steps = {ask(1, [](WizardPage& p) { W::P1(p).cmdNext_Click(); }),
               ask(2, [](WizardPage& p) { W::P2(p).cmdNext_Click(); }),
               ask(3, [](WizardPage& p) { W::P3(p).cmdFinish_Click(); })};
    w.wizard->Run();
    EXPECT_EQ(w.names, c.pages);
    EXPECT_EQ(w.h.NewBoxes(), c.question_boxes);
    EXPECT_EQ(stayed, c.answer == MessageAnswer::No);
    // Nothing but the loads' reads was sent.
    Lines expected = testing::kNNReads;
    // Page 2 reads NPS when it loads and page 3 sends nothing, so the run that stops at page 1
    // expects just the six NN reads.
    if (c.pages.size() > 1) expected.push_back("NPS");
    EXPECT_EQ(w.h.NewLines(), expected);
  }
}

TEST(Wizard, GridColoursAtTheBoundsAndForShortOrOddReplies) {
  W w;
  auto& params = w.h.sim.Engine().Parameters();
  // Written before Run(), so page 1's load already reads these values. The first two rows sit
  // exactly on the limits, offsets from -2048 to 2047 and ratios from 1.7 to 2.3, and stay in the
  // normal colour; the next two lie just outside and turn red.
  params.Write("NN0", {"2047", "1.7"});
  params.Write("NN1", {"-2048", "2.3"});
  params.Write("NN2", {"2048", "1.69"});
  params.Write("NN3", {"-2049", "2.31"});
  // A reply that is no number, and one without its elements.
  w.h.sim.Engine().AddCommand("NN4", [](kerv_sim::DriveEngine& e, const kerv_sim::CommandLine&) { e.Reply(" x y"); });
  // Text without a number is coloured as 0 would be: inside the offset range, so normal, but below
  // the lowest ratio, so red. The text itself is still shown as received.
  w.h.sim.Engine().AddCommand("NN5", [](kerv_sim::DriveEngine& e, const kerv_sim::CommandLine&) { e.Reply(""); });
  const struct {
    const char* label;
    const char* text;
    TextColour colour;
  } cells[] = {
      {"labX1_A_P1", "2047", TextColour::kButtonText},  {"labX1_A_P2", "1.7", TextColour::kButtonText},
      {"labX1_B_P1", "-2048", TextColour::kButtonText}, {"labX1_B_P2", "2.3", TextColour::kButtonText},
      {"labX2_A_P1", "2048", TextColour::kRed},         {"labX2_A_P2", "1.69", TextColour::kRed},
      {"labX2_B_P1", "-2049", TextColour::kRed},        {"labX2_B_P2", "2.31", TextColour::kRed},
      {"labY_A_P1", "x", TextColour::kButtonText},      {"labY_A_P2", "y", TextColour::kRed},
      {"labY_B_P1", "", TextColour::kButtonText},       {"labY_B_P2", "", TextColour::kRed},
  };
  w.steps = {[&](WizardPage& p) {
    for (const auto& c : cells) {
      EXPECT_EQ(p.form()[c.label].text, c.text) << c.label;
      EXPECT_EQ(p.Colour(c.label), c.colour) << c.label;
    }
  }};
  w.wizard->Run();
  // Values out of range and odd replies change only the colours; no box reports them.
  EXPECT_TRUE(w.h.NewBoxes().empty());
}

// A reply without even its CR LF reads as the empty text.
TEST(Wizard, AReplyShorterThanItsLineEndReadsAsEmpty) {
  W w;
  w.steps = {[&](WizardPage& p) {
    // Muted inside the step, after the page's load has had its six answers, so only the refresh
    // started by the click is affected.
    w.h.sim.Engine().Faults().mute = true;
    // Scheduled ahead of the click, because the click does not return until its reads have ended.
    w.h.At(1, [&] { w.h.sim.Port().InjectInput(">"); });
    W::P1(p).cmdNN_Click();  // NN0 answers ">" only; the rest time out
  }};
  w.wizard->Run();
  EXPECT_TRUE(w.h.table.Find("NN0")->empty());
  // One box, not five: the refresh stops at the first read that times out.
  EXPECT_EQ(w.h.NewBoxes(), Lines{testing::kComm});
}

TEST(Wizard, AMuteDriveAtNN3KeepsTheGroupsReadAndTheGridAsItWas) {
  W w;
  std::uint64_t waited_ms = 0;
  std::string shown_x1 = "?", shown_x2b = "?";
  w.steps = {[&](WizardPage& p) {
    auto& engine = w.h.sim.Engine();
    // The drive's values change after the page has loaded, so a new value on the grid or in the
    // table can only come from the click's refresh.
    for (int k = 0; k < 6; ++k) engine.Parameters().Write("NN" + std::to_string(k), {"100", "2"});
    // The handler mutes the drive from within NN3, so that command is still logged but gets no
    // reply, and the three before it are answered normally.
    engine.AddCommand("NN3", [](kerv_sim::DriveEngine& e, const kerv_sim::CommandLine&) { e.Faults().mute = true; });
    // An earlier exchange's long time-out must not hold this page.
    w.h.link.Exchange("TI\r", 3600);
    // Moves the start of NewLines() past the load's reads and the TI exchange, leaving the click's
    // own lines.
    w.h.lines_before = engine.CommandLog().size();
    const std::uint64_t start = w.h.sim.NowMs();
    W::P1(p).cmdNN_Click();
    waited_ms = w.h.sim.NowMs() - start;
    shown_x1 = p.form()["labX1_A_P1"].text;
    shown_x2b = p.form()["labX2_B_P1"].text;
    EXPECT_FALSE(p.Busy());
    EXPECT_EQ(p.ExchangeResult, -1);
    // The time-out has cleared the loaded state, so this click shows the reload box and sends no
    // CL.
    W::P1(p).cmdCL_Click();  // no longer loaded
  }};
  w.wizard->Run();
  EXPECT_EQ(w.h.NewLines(), (Lines{"NN0", "NN1", "NN2", "NN3"}));
  EXPECT_EQ(w.h.NewBoxes(), (Lines{testing::kComm, testing::kNotLoaded}));
  // The page's own 10 s limit applies, not the 3600 s left by the earlier exchange.
  EXPECT_EQ(waited_ms, 10000u);
  EXPECT_EQ(Row(w.h.table, "NN0"), "NN0 100 2");
  EXPECT_EQ(Row(w.h.table, "NN2"), "NN2 100 2");
  // The table is updated row by row: NN0 to NN2 hold the new "100 2", while NN3 keeps its row from
  // the initial load. The grid is not touched until the whole refresh succeeds, so it still shows
  // 12 for NN0.
  EXPECT_EQ(Row(w.h.table, "NN3"), "NN3 -3 1.02");
  EXPECT_EQ(shown_x1, "12");
  EXPECT_EQ(shown_x2b, "-3");
  EXPECT_EQ(w.h.host.ParametersLoaded, kFalse);
  EXPECT_EQ(w.h.host.ParametersSaved, kFalse);
}

// After a 5 s exchange a 30 s calibration still succeeds; a mute drive is
// given up after the calibration's own minute.
TEST(Wizard, CalibrationWaitsItsOwnMinuteAndRefusesTheClose) {
  for (const bool mute : {false, true}) {
    SCOPED_TRACE(mute ? "mute" : "answers");
    W w;
    // Half the calibration's 60 s limit but well beyond the 5 s of the exchange before it, so a
    // limit carried over would make the answering case fail.
    w.h.sim.Engine().SetProcedure("CL", {30000, kerv_sim::Outcome::kOk});
    bool close_refused = false, page_disabled = false;
    std::uint64_t waited_ms = 0;
    w.steps = {[&](WizardPage& p) {
      w.h.link.Exchange("TI\r", 5);
      // Set after the TI exchange, which still needs its reply.
      w.h.sim.Engine().Faults().mute = mute;
      // Runs while the click below is waiting for the drive. Form_Unload returns true to refuse
      // the close; once the exchange has ended, the same call returns false.
      w.h.At(10, [&] {
        page_disabled = p.Busy();
        close_refused = p.Form_Unload();
      });
      const std::uint64_t start = w.h.sim.NowMs();
      W::P1(p).cmdCL_Click();
      waited_ms = w.h.sim.NowMs() - start;
      EXPECT_EQ(W::P1(p).CalibrationDone, mute ? kFalse : kTrue);
      EXPECT_FALSE(p.Form_Unload());
    }};
    w.wizard->Run();
    EXPECT_TRUE(close_refused);
    EXPECT_TRUE(page_disabled);
    if (mute) {
      EXPECT_EQ(waited_ms, 60000u);
      EXPECT_EQ(w.h.NewBoxes(), Lines{testing::kComm});
    } else {
      // A lower bound only, since the click also includes the grid refresh that follows a good
      // calibration. A failed one is not followed by a refresh, hence the single box in the mute
      // case.
      EXPECT_GE(waited_ms, 30000u);
      EXPECT_EQ(w.h.NewBoxes(), (Lines{testing::kCalibrated, testing::kNNLoaded}));
    }
  }
}

TEST(Wizard, NotLoadedEveryDriveButtonShowsTheReloadBoxAndFinishJustCloses) {
  W w;
  // The fixture has loaded the parameters, so the flag is cleared before Run() for page 1 to meet
  // the unloaded state already in its load.
  w.h.host.ParametersLoaded = kFalse;
  w.steps = {
      [](WizardPage& p) {
        W::P1(p).cmdCL_Click();
        W::P1(p).cmdNN_Click();
        W::P1(p).cmdCLS_Open_Click();
        W::P1(p).cmdNext_Click();
        EXPECT_EQ(p.form()["labX1_A_P1"].text, "0");
        // Previous works without the parameters; page 2 is reached from page 3.
        p.on_unload = nullptr;
      },
  };
  w.wizard->Run();
  EXPECT_TRUE(w.h.NewLines().empty());
  EXPECT_EQ(w.h.NewBoxes(), Lines(5, testing::kNotLoaded));  // the load's refresh, then four buttons
  EXPECT_EQ(w.calibration_opened, 0);

  // Page 3 on its own: Finish closes without a box.
  AlignmentSavePage p3(w.h.host);
  // Loading page 3 shows no box. The LNS click adds the sixth, and Finish closes without asking,
  // so the count stays at 6.
  p3.Form_Load();
  p3.cmdLNS_Click();
  p3.cmdFinish_Click();
  EXPECT_TRUE(p3.Unloaded());
  EXPECT_EQ(w.h.NewBoxes().size(), 6u);
}

// A time-out of the NPS read after a good "Execute" still offers the
// sub-period display and counts the alignment as done.
TEST(Wizard, ExecuteWhoseRefreshTimesOut) {
  W w;
  w.Answer(MessageAnswer::Yes);
  w.steps = {[](WizardPage& p) { W::P1(p).cmdNext_Click(); },
             [&](WizardPage& p) {
               // Replaced only now, when page 2's load has already read NPS, so the mute strikes
               // the refresh after NP and not the load.
               w.h.sim.Engine().AddCommand(
                   "NPS", [](kerv_sim::DriveEngine& e, const kerv_sim::CommandLine&) { e.Faults().mute = true; });
               W::P2(p).cmdNP_Click();
               EXPECT_TRUE(p.form().Enabled("cmdFF_Display"));
               EXPECT_EQ(W::P2(p).AlignmentDone, kTrue);
               // The alignment counts as done, so there is no question about it; the lost loaded
               // state is what keeps the page open.
               W::P2(p).cmdNext_Click();  // not loaded now
               EXPECT_FALSE(p.Unloaded());
             }};
  w.wizard->Run();
  EXPECT_EQ(w.h.NewBoxes(), (Lines{testing::kAskCalibrate, testing::kSubPeriodDone, testing::kComm,
                                   testing::kNotLoaded}));
}

TEST(Wizard, FiftyRoundTripsLeaveOnePageAtATime) {
  W w;
  for (int i = 0; i < 50; ++i) {
    w.steps.push_back([&](WizardPage& p) {
      // One answer per visit, because page 1 comes back uncalibrated and asks again each time.
      w.Answer(MessageAnswer::Yes);
      W::P1(p).cmdNext_Click();
    });
    w.steps.push_back([](WizardPage& p) { W::P2(p).cmdUpper_Click(); });
  }
  w.steps.push_back([](WizardPage& p) { W::P1(p).cmdCancel_Click(); });
  w.wizard->Run();
  // Fifty rounds of two pages plus the last page 1 that is cancelled: 50 * 2 + 1 = 101.
  EXPECT_EQ(w.wizard->PagesShown(), 101);
  EXPECT_EQ(w.wizard->MostPagesAlive(), 1);
  EXPECT_EQ(w.wizard->PagesAlive(), 0);
  // 51 loads of page 1 with six reads each and 50 loads of page 2 with one make 356 lines.
  EXPECT_EQ(w.h.NewLines().size(), 51u * 6u + 50u);  // every page 1 reads again, every page 2 NPS
  EXPECT_EQ(w.h.NewBoxes(), Lines(50, testing::kAskCalibrate));
}

}  // namespace
}  // namespace drivara2::setup
