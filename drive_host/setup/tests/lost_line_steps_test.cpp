// Handlers of several exchanges on a page: a setup page's write of several
// groups and the wizard's reads. The drive hangs up between two of them and
// is back at once: the handler ends there with the communication box,
// nothing more reaches the drive that came back, and the next action does.
#include <gtest/gtest.h>

#include <functional>

#include "drive_setup/parameter_page.h"
#include "drive_setup/sensor_calibration_page.h"
#include "host_on_lockstep.h"

namespace drivara2::setup {
namespace {

using Lines = std::vector<std::string>;

const std::string kCommBox = "stop:" + std::string(kCommunicationError);
const std::string kLoadedBox = "plain:The parameters are loaded from KERV successfully!!";

TEST(LostLineSteps, AHandlerOfSeveralExchangesEndsAtTheLostLineAndTheNextActionReachesTheDrive) {
  const struct {
    const char* name;
    const char* after;  // the step the drive answered before it hung up
    Lines log;
    std::function<void(drivara2::testing::HostOnLockstep&)> handler;
  } rows[] = {
      {"gain page OK", "KX", {"KX 10 2 0"},
       [](drivara2::testing::HostOnLockstep& h) {
         for (const char* line : {"KX 10 2 0 7 0.5 0", "KY 11 3 1 7 0.25 0", "KF 8 1 0 7 1 0"})
           h.table.AllCommand_String_Analysis(line);
         ParameterPage page(*FindPage("frmSettings_PID"), h.host);
         page.Form_Load();
         page.Ok();
         EXPECT_FALSE(page.Busy());
       }},
      {"wizard's sensor read", "NN1", {"NN0", "NN1"},
       [](drivara2::testing::HostOnLockstep& h) {
         SensorCalibrationPage page(h.host);
         page.cmdNN_Click();
         EXPECT_FALSE(page.Busy());
       }},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    drivara2::testing::HostOnLockstep h;
    h.StartLoaded();
    h.HangUpAfterAnswerTo(r.after);
    r.handler(h);
    EXPECT_EQ(h.NewLines(), r.log);
    EXPECT_EQ(h.NewBoxes(), Lines{kCommBox});
    EXPECT_EQ(h.host.ParametersLoaded, kFalse);

    h.host.mnuLoadParameters_Click();
    EXPECT_EQ(h.NewBoxes().back(), kLoadedBox);
    EXPECT_EQ(h.host.ParametersLoaded, kTrue);
  }
}

}  // namespace
}  // namespace drivara2::setup
