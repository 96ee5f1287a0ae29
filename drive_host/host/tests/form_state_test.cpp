// Window state as data: only names a window declares become controls.
#include "drivara2_host/form_state.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "drivara2_host/drivara2_host.h"

namespace drivara2 {
namespace {

TEST(FormState, OnlyDeclaredNamesBecomeControlsAndAMisspellingFailsLoudly) {
  FormState form("frmTest");
  form.Declare({"txtSpeed", "cmdOK"});
  form["txtSpeed"].text = "12";
  ASSERT_NE(form.Find("txtSpeed"), nullptr);
  EXPECT_EQ(form.Find("txtSpeed")->text, "12");
  EXPECT_EQ(form.Find("cmdOK"), nullptr);  // declared, untouched: the view keeps its design
  EXPECT_TRUE(form.Enabled("cmdOK"));

  // The tests run with strict names.
  EXPECT_THROW(form["txtSpeeed"], std::logic_error);
  EXPECT_EQ(form.Find("txtSpeeed"), nullptr);

  // The program reports the name and makes nothing of it.
  FormState::SetStrictNames(false);
  testing::internal::CaptureStderr();
  form["txtSpeeed"].text = "99";
  form["txtSpeeed"].enabled = false;
  const std::string reported = testing::internal::GetCapturedStderr();
  FormState::SetStrictNames(true);
  EXPECT_NE(reported.find("\"txtSpeeed\" is not declared on frmTest"), std::string::npos) << reported;
  EXPECT_EQ(form.Find("txtSpeeed"), nullptr);
  EXPECT_TRUE(form.Enabled("txtSpeeed"));
  EXPECT_EQ(form.Find("txtSpeed")->text, "12");
}

// The main window's description names every control the program logic
// touches, so it works without its view.
TEST(FormState, TheMainWindowIsDescribedWithoutItsView) {
  FormState main("frmDrivara2");
  main.DeclareAll(kMainWindowControls);
  for (std::string_view entry : kDriveDependentMenus) EXPECT_TRUE(main.Declared(entry)) << entry;
  for (const auto& row : kGainBoxes)
    for (const char* box : row) EXPECT_TRUE(main.Declared(box)) << box;
  EXPECT_FALSE(main.Declared("txtMain_X_Q"));
}

}  // namespace
}  // namespace drivara2
