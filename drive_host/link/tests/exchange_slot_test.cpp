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
      mode_before = link->channel.ReceiveMode;
      written_before = sim.Port().Written();
      reply_before = link->channel.ReplyText;
      intruder();
      intruder_ran = true;
      mode_after = link->channel.ReceiveMode;
      written_after = sim.Port().Written();
      reply_after = link->channel.ReplyText;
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
      {"Send_Command", [](DriveLink& l) { return l.Send_Command("TI\r", 5) == -1; }},
      {"Send_Command_Line", [](DriveLink& l) { return l.Send_Command_Line("1 2 3\r", 5) == -1; }},
      {"PumpUntil", [](DriveLink& l) {
         bool asked = false;
         const bool pumped = l.PumpUntil([&] { return asked = true; });
         return !pumped && !asked;
       }},
  };
  for (const auto& intruder : intruders) {
    LinkWarnings warnings;
    intruder_ran = false;
    bool refused = false;
    const std::int16_t result =
        WithIntruderAt10s([&] { refused = intruder.refused(*link); },
                          [&] { return link->Send_Command("FX 1\r", 3600); });
    EXPECT_TRUE(refused) << intruder.name;
    ExpectUntouched(intruder.name);
    EXPECT_EQ(result, 0) << intruder.name;
    EXPECT_EQ(link->channel.ReplyText, "FX 1 OK\r\n") << intruder.name;
    EXPECT_EQ(sim.Engine().CommandLog().back().line, "FX 1") << intruder.name;
    EXPECT_NE(warnings.seen().find("refused"), std::string::npos) << intruder.name;
    EXPECT_FALSE(link->ExchangeRunning());
  }
  EXPECT_EQ(sim.Engine().CommandLog().size(), 3u);  // the three close loops, nothing else
}

// The slot is given back on every way out, and the waits that do not go
// through Send_Command hold it too.
TEST_F(ExchangeSlot, EveryWaitHoldsTheSlotAndGivesItBack) {
  // A bulk-read style wait of the host's own loop.
  std::int16_t inner = 0;
  link->channel.ReceiveMode = receive_mode::kBulkRead;
  sim.Port().SetReceiveThreshold(1);
  auto limit = sim.MakeTickSource(30 * 1000);
  bool timed_out = false;
  limit->SetOnTick([&] { timed_out = true; });
  limit->Start();
  WithIntruderAt10s([&] { inner = link->Send_Command("TI\r", 5); },
                    [&] { return link->PumpUntil([&] { return timed_out; }); });
  limit->Stop();
  EXPECT_EQ(inner, -1);
  ExpectUntouched("PumpUntil");
  link->channel.ReceiveMode = receive_mode::kIdle;
  sim.Port().SetReceiveThreshold(0);

  // A pause: the intruder is a posted call, run by the pause's first pass.
  inner = 0;
  QMetaObject::invokeMethod(qApp, [&] { inner = link->Send_Command("TI\r", 5); }, Qt::QueuedConnection);
  link->Delay_Time(1);
  EXPECT_EQ(inner, -1);

  // Given back after a time-out and after a write that failed.
  sim.Engine().Faults().mute = true;
  EXPECT_EQ(link->Send_Command("TI\r", 2), -1);
  sim.Engine().Faults().mute = false;
  sim.Port().Close();
  EXPECT_EQ(link->Send_Command("TI\r", 2), -1);
  ASSERT_FALSE(sim.Port().Open().failed());
  EXPECT_FALSE(link->ExchangeRunning());
  EXPECT_EQ(link->Send_Command("TI\r", 5), 0);
  EXPECT_EQ(link->channel.ReplyText, "TI 250\r\n");
}

}  // namespace
}  // namespace drivara2
