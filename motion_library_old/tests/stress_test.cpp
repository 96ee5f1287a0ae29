// Callers busy on every side while the card's interrupt thread runs the
// cycle: positions, status and settings read, requests posted, commands and
// dwells queued, routines swapped. Meant for ThreadSanitizer.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "Pelmor.h"
#include "library_state.h"
#include "lockstep_fixture.h"
#include "planner/planner_state.h"
#include "scripted_group.h"
#include "settings.h"

namespace pelmor::test {
namespace {

std::atomic<int> g_routineCalls{0};
void CountingRoutine() { g_routineCalls.fetch_add(1, std::memory_order_relaxed); }
void LocalRoutine(char*) {}

using Stress = LockstepTest;

TEST_F(Stress, CallersDuringTheCycle) {
  Install();
  ASSERT_EQ(Open(1.0), QMX_OK);
  ScriptedRecords script;
  for (int i = 0; i < 4000; ++i) script.records.push_back(Pulses(3, -2, 1));
  InstallScript(&script);
  ASSERT_EQ(QMX_SetSysMaxSpeed(100.0), QMX_OK);

  std::atomic<bool> stop{false};
  std::vector<std::thread> callers;
  callers.emplace_back([&] {
    while (!stop) {
      double p[6];
      int32_t q[6];
      QMX_GetCurPos(&p[0], &p[1], &p[2], &p[3], &p[4], &p[5], 0);
      QMX_GetCurRefPos(&p[0], &p[1], &p[2], &p[3], &p[4], &p[5], 0);
      QMX_GetPulsePos(&q[0], &q[1], &q[2], &q[3], &q[4], &q[5], 0);
      QMX_GetCurPulseCommand(q, 0);
      CUR_COMMAND c;
      QMX_GetCurCommand(&c, 0);
      GetMotionStatus(0);
      uint16_t state;
      QMX_GetLimitSwitchStatus(&state, 1, 0, 0);
      QMX_GetCurFeedSpeed(0);
    }
  });
  callers.emplace_back([&] {
    for (int n = 0; n < 20 && !stop; ++n) {
      QMX_SetMaxPulseSpeed(32767, 32767, 32767, 32767, 32767, 32767 - n);
      QMX_SetFeedSpeed(10.0 + n, 0);
      QMX_SetAccTime(20.0 + n, 0);
      QMX_SetDelayCount(5);
      QMX_SetCycleInterruptRoutine(&CountingRoutine);
      QMX_SetLIORoutine(&LocalRoutine, 0);
      QMX_EnableLimitSwitchCheck(n % 2);
    }
  });
  for (int n = 0; n < 3000; ++n) ASSERT_TRUE(Advance(1));
  stop = true;
  for (auto& t : callers) t.join();
  EXPECT_GT(g_routineCalls.load(), 0);
  EXPECT_GT(script.next, 1000u);
  InstallScript(nullptr);
}

// Hold, continue and abort requests and posted settings from several threads
// while the planner runs blended lines and helices; posts of one group never
// lose a setting.
TEST_F(Stress, HoldContinueAbortAndSettingPostersAgainstTheCycle) {
  Install();
  ASSERT_EQ(QMX_SetSysMaxSpeed(150.0), QMX_OK);
  ASSERT_EQ(Open(), QMX_OK);
  ASSERT_GT(QMX_SetFeedSpeed(100.0, 0), 0.0);
  ASSERT_EQ(QMX_SetSpindleChannel(3, 0), QMX_OK);
  ASSERT_GE(QMX_EnableBlend(0), 0);  // holds also meet corner blends
  std::atomic<bool> stop{false};
  std::vector<std::thread> callers;
  callers.emplace_back([&] {  // the group's one queueing thread, holding and continuing too
    for (int n = 0; n < 40 && !stop; ++n) {
      QMX_Line(5.0 * (n % 3), 2.0 * (n % 2), 0.0, 0.0, 0.0, 0.0, 0);
      if (n % 4 == 2) QMX_HelicaXY_Z(5.0 * (n % 3) + 1.0, 2.0 * (n % 2), 1.0, 2.0, 1, 0);  // from the line's end
      if (n % 3 == 0) QMX_SetSpindleSpeed(2.0 + n, 0);
      if (n % 5 == 1 && QMX_HoldMotion(0) == QMX_OK) QMX_ContiMotion(0);
      if (n % 11 == 10) QMX_AbortMotionEx(n % 2 ? 30.0 : 0.0, 0);
    }
  });
  callers.emplace_back([&] {
    for (int n = 0; n < 40 && !stop; ++n) {
      QMX_SetOverSpeed(50.0 + n, 0);
      QMX_SetPtPOverSpeed(30.0 + n, 0);
    }
  });
  callers.emplace_back([&] {
    for (int n = 0; n < 40 && !stop; ++n) {
      QMX_SetSpindleAccTime(10.0 + n, 0);
      QMX_SetSpindleDecTime(20.0 + n, 0);
    }
  });
  callers.emplace_back([&] {
    while (!stop) {
      QMX_GetOverSpeed(0);
      QMX_GetMotionStatus(0);
      double p[6];
      QMX_GetCurPos(&p[0], &p[1], &p[2], &p[3], &p[4], &p[5], 0);
    }
  });
  for (int n = 0; n < 4000; ++n) ASSERT_TRUE(Advance(1));
  stop = true;
  for (auto& t : callers) t.join();
  ASSERT_TRUE(Advance(20));
  // The last value each poster stored is the one the group step applies.
  EXPECT_DOUBLE_EQ(planner::Groups()[0].dfFeedOverrideUse, QMX_GetOverSpeed(0));
  EXPECT_DOUBLE_EQ(planner::Groups()[0].dfPtPOverrideUse, QMX_GetPtPOverSpeed(0));
  EXPECT_EQ(planner::Groups()[0].nSpindleDecSteps, L().group[0].spindleDecSteps.Load());
  EXPECT_EQ(L().planner[0].bErrorCodeOut.Load(), 0) << "every helix started from its line's end";
}

}  // namespace
}  // namespace pelmor::test
