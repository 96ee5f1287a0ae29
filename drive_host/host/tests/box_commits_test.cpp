// When leaving a feed or gain box of the main window writes to the drive.
#include "drivara2_host/box_commits.h"

#include <gtest/gtest.h>

#include "host_on_pty.h"

namespace drivara2 {
namespace {

using testing::HostOnPty;

TEST(BoxCommits, LeavingWritesOnlyAValueOtherThanTheOneLastCommittedOrFound) {
  HostOnPty t;
  t.StartLoaded();
  ASSERT_EQ(t.host.ParametersLoaded, kTrue);
  MainBoxCommits commits(t.host);
  FormState& main = t.host.Main();
  ASSERT_EQ(main["txtMain_X_P"].text, "10");
  main["txtFA_P1"].text = "100";

  commits.GotFocus("txtMain_X_P");
  commits.GotFocus("txtFA_P1");
  const struct {
    const char* box;
    const char* text;
    bool commits;
  } rows[] = {
      {"txtMain_X_P", "10", false},
      {"txtMain_X_P", "10.0", false},  // the same number
      {"txtMain_X_P", "abc", false},   // refused: the table's 10 would be sent again
      {"txtMain_X_P", "-3", false},    // likewise
      {"txtMain_X_P", "11", true},
      {"txtFA_P1", "100", false},
      {"txtFA_P1", "1e2", false},
      {"txtFA_P1", "-5", true},  // becomes 10
      {"txtFA_P1", "99", true},
      {"txtDistance_X", "5", true},  // not a box this decides
  };
  for (const auto& r : rows) EXPECT_EQ(commits.FocusLossCommits(r.box, r.text), r.commits) << r.box << " " << r.text;

  // After a commit the value sent is the one to compare with.
  main["txtMain_X_P"].text = "11";
  commits.Committed("txtMain_X_P");
  EXPECT_FALSE(commits.FocusLossCommits("txtMain_X_P", "11"));
  EXPECT_TRUE(commits.FocusLossCommits("txtMain_X_P", "10"));

  // Without loaded parameters a gain box only rewrites itself: always let through.
  t.host.Reset_Object_State();
  EXPECT_TRUE(commits.FocusLossCommits("txtMain_X_P", "11"));
}

}  // namespace
}  // namespace drivara2
