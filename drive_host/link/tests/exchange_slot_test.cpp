// Exchanges never nest: a wait on the drive channel holds the one exchange
// slot, and an exchange started by a timer inside it is refused without
// touching the port or the channel. On the lockstep link, so the timer fires
// at a known virtual second inside the drive's procedure.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMetaObject>
#include <QString>
#include <QtGlobal>
#include <functional>
#include <string>

#include "answered_code.h"
#include "link_on_lockstep.h"

namespace drivara2 {
namespace {

// Collects the warnings of the link's logging category while it lives.
class LinkWarnings {
 public:
  LinkWarnings() {
    seen().clear();
    previous_ = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& text) {
      if (type == QtWarningMsg && context.category && std::string(context.category) == "drivara2.link")
        seen() += text.toStdString() + "\n";
    });
  }
  ~LinkWarnings() { qInstallMessageHandler(previous_); }
  static std::string& seen() {
    static std::string text;
    return text;
  }

 private:
  QtMessageHandler previous_;
};

// Refused because another exchange held the slot: said as such, not as a
// dead line or a refusal by the drive.
bool IsSlotTaken(const platform::PeerResult& r) {
  return r.outcome == platform::PeerOutcome::kBusy && r.reason == kSlotTakenReason;
}

class ExchangeSlot : public testing::LinkOnLockstep {
 protected:
  void SetUp() override {
    LinkOnLockstep::SetUp();
    sim.Engine().SetProcedure("FX1", {100 * 1000, kerv_sim::Outcome::kOk});
  }

  // Runs `intruder` from a timer at virtual second 10 of `outer`; returns what
  // `outer` returned. Notes what the channel and the port looked like just
  // before and after the intruder ran.
  template <class Outer>
  auto WithIntruderAt10s(const std::function<void()>& intruder, Outer outer) {
    auto at_10s = sim.MakeTickSource(10 * 1000);
    at_10s->SetOnTick([&] {
      at_10s->Stop();
      mode_before = link->ReceiveMode();
      written_before = sim.Port().Written();
      reply_before = link->ReplyText();
      intruder();
      intruder_ran = true;
      mode_after = link->ReceiveMode();
      written_after = sim.Port().Written();
      reply_after = link->ReplyText();
    });
    at_10s->Start();
    return outer();
  }

  void ExpectUntouched(const char* what) {
    EXPECT_TRUE(intruder_ran) << what;
    EXPECT_EQ(mode_after, mode_before) << what;
    EXPECT_EQ(written_after, written_before) << what;
    EXPECT_EQ(reply_after, reply_before) << what;
  }

  bool intruder_ran = false;
  std::uint8_t mode_before = 0, mode_after = 0;
  std::string written_before, written_after, reply_before, reply_after;
};

TEST_F(ExchangeSlot, AnExchangeStartedInsideAnExchangeIsRefusedAndTheOuterOneCompletes) {
  const struct {
    const char* name;
    std::function<bool(DriveLink&)> refused;  // starts the intruder; true when it was refused
  } intruders[] = {
      {"Exchange", [](DriveLink& l) { return IsSlotTaken(l.Exchange("TI\r", 5)); }},
      {"Exchange of a line", [](DriveLink& l) { return IsSlotTaken(l.Exchange("1 2 3\r", 5, LineReply())); }},
      {"Wait", [](DriveLink& l) {
         bool asked = false;
         const platform::PeerOutcome ended = l.Wait([&] { return asked = true; }, Seconds(5), SlotPolicy::kTake);
         return ended == platform::PeerOutcome::kBusy && !asked;
       }},
  };
  for (const auto& intruder : intruders) {
    LinkWarnings warnings;
    intruder_ran = false;
    bool refused = false;
    const platform::PeerResult result =
        WithIntruderAt10s([&] { refused = intruder.refused(*link); },
                          [&] { return link->Exchange("FX 1\r", 3600); });
    EXPECT_TRUE(refused) << intruder.name;
    ExpectUntouched(intruder.name);
    EXPECT_TRUE(result.ok()) << intruder.name;
    EXPECT_EQ(link->ReplyText(), "FX 1 OK\r\n") << intruder.name;
    EXPECT_EQ(sim.Engine().CommandLog().back().line, "FX 1") << intruder.name;
    EXPECT_NE(warnings.seen().find("refused"), std::string::npos) << intruder.name;
    EXPECT_FALSE(link->ExchangeRunning());
  }
  EXPECT_EQ(sim.Engine().CommandLog().size(), 3u);  // the three close loops, nothing else
}

// The slot is given back on every way out, and the waits that do not go
// through Exchange hold it too.
TEST_F(ExchangeSlot, EveryWaitHoldsTheSlotAndGivesItBack) {
  // A bulk-read style wait of the host's own loop.
  platform::PeerResult inner;
  link->SetReceiveMode(receive_mode::kBulkRead);
  sim.Port().SetReceiveThreshold(1);
  auto limit = sim.MakeTickSource(30 * 1000);
  bool timed_out = false;
  limit->SetOnTick([&] { timed_out = true; });
  limit->Start();
  WithIntruderAt10s([&] { inner = link->Exchange("TI\r", 5); },
                    [&] {
                      return link->Wait([] { return false; }, Watchdog([&] { return timed_out; }), SlotPolicy::kTake);
                    });
  limit->Stop();
  EXPECT_TRUE(IsSlotTaken(inner));
  ExpectUntouched("Wait");
  link->SetReceiveMode(receive_mode::kIdle);
  sim.Port().SetReceiveThreshold(0);

  // A pause: the intruder is a posted call, run by the pause's first pass.
  inner = {};
  QMetaObject::invokeMethod(qApp, [&] { inner = link->Exchange("TI\r", 5); }, Qt::QueuedConnection);
  link->Delay_Time(1);
  EXPECT_TRUE(IsSlotTaken(inner));

  // Given back after a time-out and after a write that failed.
  sim.Engine().Faults().mute = true;
  EXPECT_EQ(AnsweredCode(link->Exchange("TI\r", 2)), -1);
  sim.Engine().Faults().mute = false;
  sim.Port().Close();
  EXPECT_EQ(AnsweredCode(link->Exchange("TI\r", 2)), -1);
  ASSERT_FALSE(sim.Port().Open().failed());
  EXPECT_FALSE(link->ExchangeRunning());
  EXPECT_EQ(AnsweredCode(link->Exchange("TI\r", 5)), 0);
  EXPECT_EQ(link->ReplyText(), "TI 250\r\n");
}

}  // namespace
}  // namespace drivara2
