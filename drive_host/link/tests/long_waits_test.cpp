// Waits against the drive on the lockstep link: virtual time jumps from event
// to event, so waits of hundreds and thousands of seconds run in milliseconds,
// and a late answer comes exactly when the drive's clock says.
#include <gtest/gtest.h>

#include <chrono>

#include "answered_code.h"
#include "kerv_sim/sim_control.h"
#include "link_on_lockstep.h"
#include "platform/testing/bounded_pump.h"

namespace drivara2 {
namespace {

class LongWaits : public testing::LinkOnLockstep {};

TEST_F(LongWaits, AMuteDriveRunsOutAnHourLongTimeOut) {
  sim.Engine().Faults().mute = true;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(AnsweredCode(link->Exchange("FX 1\r", 3600)), -1);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
  EXPECT_EQ(link->Channel().TickCount, 3600);
  EXPECT_EQ(sim.NowMs(), 3600u * 1000u);
  EXPECT_EQ(link->ReceiveMode(), receive_mode::kIdle);
  EXPECT_EQ(sim.Port().ReceiveThreshold(), 0);
}

// A handler run inside a wait that stops the command timer (a page's own
// wait loop, say) does not take the wait's time-out away.
TEST_F(LongWaits, EveryWaitKeepsItsOwnTimeOutWhateverAHandlerDoes) {
  sim.Engine().Faults().mute = true;
  auto meddler = sim.MakeTickSource(1500);
  meddler->SetOnTick([&] {
    meddler->Stop();
    link->EnableCommandTimer(false);
  });
  meddler->Start();
  std::uint64_t start = sim.NowMs();
  EXPECT_EQ(AnsweredCode(link->Exchange("TI\r", 5)), -1);
  EXPECT_GE(sim.NowMs() - start, 5000u);
  EXPECT_LE(sim.NowMs() - start, 6500u);

  meddler->Start();
  start = sim.NowMs();
  EXPECT_EQ(link->Wait([] { return false; }, Seconds(4), SlotPolicy::kTake), platform::PeerOutcome::kTimedOut);
  EXPECT_GE(sim.NowMs() - start, 4000u);
  EXPECT_LE(sim.NowMs() - start, 5500u);
  EXPECT_FALSE(link->ExchangeRunning());
}

// Answers that miss the prompt, come too late or are followed by text of
// their own never complete another exchange with the wrong reply.
TEST_F(LongWaits, LateAndUnsolicitedTextNeverCompletesTheNextExchange) {
  const struct {
    const char* fault;
    std::int16_t first_result;
    const char* first_reply;
    bool leaves_stale_input;
  } cases[] = {
      {"delay 6000", -1, "TI", true},                          // the answer comes after the 5 s time-out
      {"drop-prompt on", -1, "TI 250\r\n", false},            // no end mark: a time-out
      {"extra-after \r\nALARM 3\r\n>", 0, "TI 250\r\n", true},  // text after the prompt
      {"garble on", 0, "TI_MJO\r\n", false},                  // the frame survives
  };
  for (const auto& c : cases) {
    std::string discarded;
    link->debug_log = [&](const std::string& text) { discarded += text; };
    kerv_sim::RunControlCommand(sim.Engine(), c.fault);
    EXPECT_EQ(AnsweredCode(link->Exchange("TI\r", 5)), c.first_result) << c.fault;
    EXPECT_EQ(link->ReplyText(), c.first_reply) << c.fault;

    kerv_sim::RunControlCommand(sim.Engine(), "delay 0");
    kerv_sim::RunControlCommand(sim.Engine(), "drop-prompt off");
    kerv_sim::RunControlCommand(sim.Engine(), "extra off");
    kerv_sim::RunControlCommand(sim.Engine(), "garble off");
    // Everything the drive still had to say has come: its last deadline passed.
    auto settle = sim.MakeTickSource();
    settle->Start();
    ASSERT_TRUE(platform::testing::PumpUntil([&] { return !sim.Engine().NextDeadline(); }));
    settle->Stop();
    EXPECT_EQ(AnsweredCode(link->Exchange("NB\r", 5)), 0) << c.fault;
    EXPECT_EQ(link->ReplyText(), "NB 0 0\r\n") << c.fault;
    EXPECT_EQ(discarded.find("stale input") != std::string::npos, c.leaves_stale_input) << c.fault;
  }
}

// A procedure that ends before the time-out is answered; one that ends after
// it is a failure, and its late answer does not leak into the next exchange.
TEST_F(LongWaits, ProceduresAgainstTheirTimeOuts) {
  const struct {
    const char* command;
    const char* procedure;
    std::int16_t timeout;
    std::uint32_t duration_s;
    std::int16_t result;
    const char* reply;
  } cases[] = {
      {"GS\r", "GS", 600, 599, 0, "GS OK\r\n"},
      {"GS\r", "GS", 600, 601, -1, "GS"},
      {"FX 1\r", "FX1", 3600, 3599, 0, "FX 1 OK\r\n"},
      {"FX 1\r", "FX1", 3600, 3601, -1, "FX 1"},
      {"SL\r", "SL", 60, 59, 0, "SL OK\r\n"},
  };
  for (const auto& c : cases) {
    sim.Engine().SetProcedure(c.procedure, {c.duration_s * 1000, kerv_sim::Outcome::kOk});
    const std::uint64_t start = sim.NowMs();
    EXPECT_EQ(AnsweredCode(link->Exchange(c.command, c.timeout)), c.result) << c.command << c.duration_s;
    EXPECT_EQ(link->ReplyText(), c.reply) << c.command << c.duration_s;
    const std::uint64_t took_s = (sim.NowMs() - start) / 1000;
    EXPECT_EQ(took_s, c.result == 0 ? c.duration_s : c.timeout) << c.command << c.duration_s;

    if (c.result == -1) {  // the drive is still busy: let its late answer arrive first
      auto settle = sim.MakeTickSource();
      int ticks = 0;
      settle->SetOnTick([&] { ++ticks; });
      settle->Start();
      ASSERT_TRUE(platform::testing::PumpUntil([&] { return ticks >= 10; }));
    }
    // The late answer waits in the port and must not become the next reply.
    EXPECT_EQ(AnsweredCode(link->Exchange("TI\r", 5)), 0);
    EXPECT_EQ(link->ReplyText(), "TI 250\r\n") << c.command << c.duration_s;
  }
}

// The busy dialogs' cancel on the same virtual clock: Cancel at second 100
// of an hour-long close loop, counted by the dialog's own timer.
TEST_F(LongWaits, CancelOfAnHourLongCloseLoop) {
  for (const bool drive_answers : {true, false}) {
    sim.Engine().SetProcedure("FX1", {3000 * 1000, kerv_sim::Outcome::kOk});
    sim.Engine().Faults().mute = false;
    auto cancel_at = sim.MakeTickSource(100 * 1000);
    auto timer_process = sim.MakeTickSource();
    cancel_at->SetOnTick([&] {
      cancel_at->Stop();
      if (!drive_answers) sim.Engine().Faults().mute = true;
      sim.Port().Write("\r");
      link->ServoCancelTicks() = 0;
      timer_process->Start();
    });
    timer_process->SetOnTick([&] { ++link->ServoCancelTicks(); });
    link->busy_dialogs.stop_servo_timer_process = [&] { timer_process->Stop(); };
    link->ServoCancelTicks() = 0;
    cancel_at->Start();
    const std::uint64_t start = sim.NowMs();
    const std::int16_t result = AnsweredCode(link->Exchange("FX 1\r", 3600));
    timer_process->Stop();
    if (drive_answers) {
      EXPECT_EQ(result, 0);
      EXPECT_EQ(link->ReplyText(), "FX 1 bad\r\n");
      EXPECT_EQ(sim.NowMs() - start, 100u * 1000u);
    } else {
      EXPECT_EQ(result, -1);
      EXPECT_EQ(link->ServoCancelTicks(), -1);
      EXPECT_EQ(sim.NowMs() - start, 110u * 1000u);
    }
    link->ServoCancelTicks() = 0;
  }
}

}  // namespace
}  // namespace drivara2
