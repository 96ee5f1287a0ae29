// An action that finds the link busy (another exchange holds it, as a timer
// handled inside a wait can) did not reach the drive: it is said once as a
// busy link, never as a cable fault, and nothing is unloaded.
#include <gtest/gtest.h>

#include <QTimer>
#include <functional>

#include "drivara2_host/jog_controls.h"
#include "drivara2_host/servo_procedures.h"
#include "host_on_pty.h"

namespace drivara2 {
namespace {

using testing::HostOnPty;

const std::string kBusy = "warn:" + std::string(kLinkBusy);

TEST(BusyLink, AnActionRefusedBecauseAnExchangeRunsSaysSoOnceAndUnloadsNothing) {
  const struct Case {
    const char* what;
    std::function<void(Drivara2Host&, ServoProcedures&)> action;
  } cases[] = {
      {"load", [](Drivara2Host& h, ServoProcedures&) { h.mnuLoadParameters_Click(); }},
      {"save", [](Drivara2Host& h, ServoProcedures&) { h.mnuSaveParameters_Click(); }},
      {"EEPROM save", [](Drivara2Host& h, ServoProcedures&) { h.mnuWE_Command_Click(); }},
      {"homing", [](Drivara2Host&, ServoProcedures& s) { s.cmdGoHome_Click(); }},
      {"servo state read", [](Drivara2Host&, ServoProcedures& s) { EXPECT_FALSE(s.ReadServoState()); }},
      {"jog", [](Drivara2Host& h, ServoProcedures&) { cmdMove_Click(h, JogArrow::kRight); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HostOnPty t;
    t.StartLoaded();
    ServoProcedures servo(t.host);
    t.drive.engine.Faults().reply_delay_ms = 200;  // the running exchange waits this long
    const std::size_t lines_before = t.drive.engine.CommandLog().size();
    QTimer::singleShot(0, [&] { c.action(t.host, servo); });
    const platform::PeerResult running = t.link.Exchange("TI\r", 300);  // ticks of 10 ms
    EXPECT_TRUE(running.ok()) << platform::DescribeOutcome(running.outcome) << " " << running.reply;
    EXPECT_EQ(t.NewBoxes(), std::vector<std::string>{kBusy});
    EXPECT_EQ(t.host.ParametersLoaded, kTrue);
    EXPECT_EQ(t.drive.engine.CommandLog().size(), lines_before + 1);  // the running exchange's own
  }
}

}  // namespace
}  // namespace drivara2
