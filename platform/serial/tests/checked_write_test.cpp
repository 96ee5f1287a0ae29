// Checked writes, the lost-line rule and the settings store's check, on the
// fake port and on pseudo-terminals.
#include <gtest/gtest.h>

#include <QSettings>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <memory>
#include <vector>

#include "platform/fake_serial_port.h"
#include "platform/fake_timed_serial_port.h"
#include "platform/lost_line.h"
#include "platform/settings_write_check.h"
#include "platform/termios_serial_port.h"
#include "platform/testing/com_dir.h"
#include "platform/testing/qt_app.h"

namespace platform {
namespace {

// Each case opens its own port and applies the fault between the open and the send. The last check
// makes the write all or nothing: the fake holds the full text after success and nothing after any
// failure.
TEST(CheckedWrite, OutcomesOfTheFakePort) {
  platform::testing::EnsureQtApplication();
  const struct {
    const char* name;
    std::function<void(FakeSerialPort&)> fault;
    PeerOutcome expect;
    const char* reason;
  } cases[] = {
      {"written", [](FakeSerialPort&) {}, PeerOutcome::kDone, ""},
      {"refused by the port", [](FakeSerialPort& p) { p.FailWrites("buffer full"); },
       PeerOutcome::kWriteFailed, "buffer full"},
      {"hung up", [](FakeSerialPort& p) { p.HangUp(); }, PeerOutcome::kLineLost, "the line has hung up"},
      {"port closed", [](FakeSerialPort& p) { p.Close(); }, PeerOutcome::kWriteFailed,
       "Operation valid only when the port is open"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeSerialPort port;
    ASSERT_FALSE(port.Open().failed());
    c.fault(port);
    const PeerResult r = port.Send("AB\r");
    EXPECT_EQ(r.outcome, c.expect);
    EXPECT_EQ(r.reason, c.reason);
    EXPECT_EQ(port.Written(), r.ok() ? "AB\r" : "");
  }
}

TEST(CheckedWrite, APseudoTerminalWhosePeerWentAwayReportsTheLineLost) {
  platform::testing::EnsureQtApplication();
  platform::testing::TempComDir dir;
  auto pty = std::make_unique<platform::testing::PtyPair>();
  // The port below is opened without choosing a number, so the link has to be COM1.
  pty->Publish(dir.path(), 1);
  TermiosSerialPort port;
  ASSERT_FALSE(port.Open().failed());
  EXPECT_TRUE(port.Send("x").ok());
  pty.reset();  // the simulator quits
  PeerResult r = port.Send("y");
  // Either write may be the one that fails, so a first success is allowed and the outcome of the
  // last one is checked.
  if (r.ok()) r = port.Send("z");  // the hang-up may show on the second write only
  EXPECT_EQ(r.outcome, PeerOutcome::kLineLost);
}

// A fake port with the rule over it; what the rule reported.
struct RuleFixture {
  RuleFixture() {
    platform::testing::EnsureQtApplication();
    EXPECT_FALSE(port.Open().failed());
  }
  FakeSerialPort port;
  std::vector<std::string> reports;
  // Declared last because its initialiser uses port and refers to reports; it is also destroyed
  // first, while both still exist.
  LostLineRule rule{LostLineAccessOf(port), [this](const std::string& t) { reports.push_back(t); }};
};

// Follows one rule through two losses by counting reports: 2 after the loss and the failed open, 3
// once the port is open again, and 5 after a second loss and recovery.
TEST(LostLineRule, HangUpMidExchangePeerAwayThenBack) {
  RuleFixture f;
  EXPECT_TRUE(f.rule.BeforeUse().ok());
  EXPECT_TRUE(f.port.Send("AB\r").ok());
  f.port.HangUp();  // before the reply came
  EXPECT_EQ(f.port.Send("CD\r").outcome, PeerOutcome::kLineLost);
  EXPECT_TRUE(f.rule.Notice());
  // Asking again still answers true but must not report twice, which the count of 2 further down
  // confirms.
  EXPECT_TRUE(f.rule.Notice());
  EXPECT_FALSE(f.port.IsOpen());

  // Two uses while the peer is away: each says the line is lost; the reports
  // say the loss and the failed open once each.
  for (int use = 0; use < 2; ++use) {
    const PeerResult r = f.rule.BeforeUse();
    EXPECT_EQ(r.outcome, PeerOutcome::kLineLost);
    // The result carries the reason for the failed open on each use, even when the report has
    // already been made.
    EXPECT_NE(r.reason.find("does not exist"), std::string::npos) << r.reason;
  }
  ASSERT_EQ(f.reports.size(), 2u);
  EXPECT_EQ(f.reports[0], LostLineRule::LostText("the peer hung up"));
  // rfind with position 0 matches only at the start, so this is a prefix check that leaves the
  // system's reason open.
  EXPECT_EQ(f.reports[1].rfind("The port could not be opened again: ", 0), 0u) << f.reports[1];

  f.port.PeerBack();
  EXPECT_TRUE(f.rule.BeforeUse().ok());
  EXPECT_TRUE(f.port.IsOpen());
  EXPECT_FALSE(f.rule.Pending());
  EXPECT_TRUE(f.port.Send("EF\r").ok());
  ASSERT_EQ(f.reports.size(), 3u);
  EXPECT_EQ(f.reports[2], LostLineRule::ReopenedText());

  // A second loss is reported again.
  f.port.HangUp();
  // The peer is back before the rule has looked, so a single BeforeUse both notices the loss and
  // reopens. That adds two reports to the three, with no failed open between them.
  f.port.PeerBack();
  EXPECT_TRUE(f.rule.BeforeUse().ok());
  EXPECT_EQ(f.reports.size(), 5u);
}

// Runs the same loss through both kinds of port. They share one list of reports, so the expected
// result is the same text twice.
TEST(LostLineRule, SaysWhyTheLineWasLost) {
  platform::testing::EnsureQtApplication();
  const struct {
    const char* name;
    std::function<void(FakeSerialPort&)> lose;
    std::function<void(FakeTimedSerialPort&)> lose_timed;
    const char* reason;
  } cases[] = {
      {"hung up", [](FakeSerialPort& p) { p.HangUp(); }, [](FakeTimedSerialPort& p) { p.HangUp(); },
       "the peer hung up"},
      {"device error", [](FakeSerialPort& p) { p.FailLine("the line failed: Input/output error"); },
       [](FakeTimedSerialPort& p) { p.FailLine("the line failed: Input/output error"); },
       "the line failed: Input/output error"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> reports;
    const auto report = [&reports](const std::string& t) { reports.push_back(t); };

    FakeSerialPort port;
    ASSERT_FALSE(port.Open().failed());
    LostLineRule rule(LostLineAccessOf(port), report);
    c.lose(port);
    EXPECT_TRUE(rule.Notice());

    FakeTimedSerialPort timed;
    ASSERT_FALSE(timed.Open(1).failed());
    // Opening a timed port takes a number, so the rule is handed a callable that supplies it.
    LostLineRule timed_rule(LostLineAccessOf(timed, [&timed] { return timed.Open(1); }), report);
    c.lose_timed(timed);
    EXPECT_TRUE(timed_rule.Notice());

    EXPECT_EQ(reports, (std::vector<std::string>{LostLineRule::LostText(c.reason), LostLineRule::LostText(c.reason)}));
  }
}

// A deliberate close is not a loss: the use fails as a plain write failure, nothing is reported,
// and the open count stays at the one made by the fixture.
TEST(LostLineRule, APortTheProgramClosedIsNotOpenedBehindItsBack) {
  RuleFixture f;
  f.port.Close();
  const PeerResult r = f.rule.BeforeUse();
  EXPECT_EQ(r.outcome, PeerOutcome::kWriteFailed);
  EXPECT_FALSE(f.port.IsOpen());
  EXPECT_TRUE(f.reports.empty());
  EXPECT_EQ(f.port.Opens(), 1);
}

// The replacement terminal may have another slave path, so the port can find it only through the
// COM2 link, which the old pair removes and the new one makes again.
TEST(LostLineRule, APseudoTerminalPeerRestartedOnItsEntryIsFoundAgain) {
  platform::testing::EnsureQtApplication();
  platform::testing::TempComDir dir;
  auto pty = std::make_unique<platform::testing::PtyPair>();
  pty->Publish(dir.path(), 2);
  TermiosSerialPort port;
  ASSERT_FALSE(port.SetPortNumber(2).failed());
  ASSERT_FALSE(port.Open().failed());
  std::vector<std::string> reports;
  LostLineRule rule(LostLineAccessOf(port), [&](const std::string& t) { reports.push_back(t); });
  pty.reset();
  (void)port.Send("x");
  (void)port.Send("x");
  // The link is gone by now, so the attempt to reopen fails and adds the second report.
  EXPECT_EQ(rule.BeforeUse().outcome, PeerOutcome::kLineLost);
  // The write into the hung-up line failed (EIO): said as the hang-up it is.
  ASSERT_FALSE(reports.empty());
  EXPECT_EQ(reports[0], LostLineRule::LostText("the peer hung up"));
  pty = std::make_unique<platform::testing::PtyPair>();
  pty->Publish(dir.path(), 2);
  ASSERT_TRUE(rule.BeforeUse().ok());
  ASSERT_TRUE(port.Send("back").ok());
  std::string got;
  // Receive returns only what is waiting at that moment, so the bytes are gathered over up to 100
  // tries; the bound keeps a lost write from hanging the test.
  for (int i = 0; i < 100 && got.size() < 4; ++i) got += pty->Receive();
  EXPECT_EQ(got, "back");
  // The three are the loss, the failed open and the successful one.
  EXPECT_EQ(reports.size(), 3u);
}

// One check object lives through all the writes, since it has to remember that a failure was
// already reported.
TEST(SettingsWriteCheck, AFailedWriteIsReportedOnceUntilOneSucceeds) {
  platform::testing::EnsureQtApplication();
  QTemporaryDir dir;
  const QString file = dir.filePath("store.ini");
  SettingsWriteCheck check;
  {
    // The inner scope destroys this store before its file is removed, so it cannot write the file
    // again afterwards.
    QSettings ok(file, QSettings::IniFormat);
    ok.setValue("Properties/CommPort", 1);
    EXPECT_FALSE(check.After(ok));
  }
  QFile::remove(file);
  // A directory under the file's name blocks the write even for a privileged user, whom file
  // permissions would not stop.
  ASSERT_TRUE(QDir(dir.path()).mkdir("store.ini"));  // a folder in the file's way
  for (int write = 0; write < 2; ++write) {
    // A new store each time, with values 2 and then 3, gives both rounds a real change to save.
    // Only the first failure may produce a message.
    QSettings blocked(file, QSettings::IniFormat);
    blocked.setValue("Properties/CommPort", 2 + write);
    const auto said = check.After(blocked);
    if (write == 0) {
      ASSERT_TRUE(said);
      EXPECT_NE(said->find("could not be saved"), std::string::npos) << *said;
    } else {
      EXPECT_FALSE(said);
    }
  }
  ASSERT_TRUE(QDir(dir.path()).rmdir("store.ini"));
  QSettings again(file, QSettings::IniFormat);
  again.setValue("Properties/CommPort", 4);
  // With the folder gone the write succeeds, and a success returns no message even right after
  // failures.
  EXPECT_FALSE(check.After(again));
}

}  // namespace
}  // namespace platform
