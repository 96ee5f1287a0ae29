/*
 * A C program on the older library alone: it defines a group, sets axis
 * records and group settings, opens the default simulated card, reads
 * positions and settings back, runs a line, an arc, a circle, a
 * point-to-point move and a helix, jogs, holds and continues a line and
 * overrides its speed, reads where they ended, homes two axes on the card's
 * stage and aborts a homing run, and closes. Exit 0 when every step did.
 *
 * The card's stage (the simulated card's defaults): each axis sees its home
 * sensor from 10000 to 11000 pulses and an index mark at 1000 + k x 4000.
 */
#include <stdio.h>
#include <string.h>

#include "Pelmor.h"
#include "motion_common/default_axis.h"

#define CHECK(cond)                                      \
  do {                                                   \
    if (!(cond)) {                                       \
      fprintf(stderr, "%s:%d: %s\n", __FILE__, __LINE__, #cond); \
      return 1;                                          \
    }                                                    \
  } while (0)

/* Lets the cycle run until the queue ran empty with X, Y, Z and U at the given pulses: 0, or 1. */
static int RunUntilAtU(int32_t wantX, int32_t wantY, int32_t wantZ, int32_t wantU) {
  const volatile uint8_t* queueEmpty = (const volatile uint8_t*)QMX_GetIPOCommandFlagPtr(0);
  if (!queueEmpty) return 1;
  for (int n = 0; n < 5000; ++n) {
    int32_t px, py, pz, pu, pv, pw;
    QMX_SetMaxPulseSpeed(32767, 32767, 32767, 32767, 32767, 32767);
    if (QMX_GetPulsePos(&px, &py, &pz, &pu, &pv, &pw, 0) != QMX_OK) return 1;
    if (px == wantX && py == wantY && pz == wantZ && pu == wantU && *queueEmpty == 255) return 0;
  }
  return 1;
}

static int RunUntilAt(int32_t wantX, int32_t wantY, int32_t wantZ) { return RunUntilAtU(wantX, wantY, wantZ, 0); }

/* Lets the cycle run until the group's motion status is `status`: 0, or 1. */
static int WaitStatus(int32_t status) {
  for (int n = 0; n < 2000; ++n) {
    if (QMX_GetMotionStatus(0) == status) return 0;
    QMX_TimeDelay(1);
  }
  return 1;
}

/* Lets the cycle run until the homing run has finished: 0, or 1. */
static int WaitHomed(void) {
  for (int n = 0; n < 5000; ++n) {
    if (QMX_GetGoHomeStatus() == 1) return 0;
    QMX_TimeDelay(1);
  }
  return 1;
}

static int HomeSensor(uint16_t axis) {
  uint16_t state = 9;
  if (QMX_GetHomeSensorStatus(&state, axis, 0) != QMX_OK) return -1;
  return state;
}

/* Lets the cycle run until the group has stopped with every pulse out: 0, or 1. */
static int WaitStopped(void) {
  for (int n = 0; n < 5000; ++n) {
    if (QMX_GetMotionStatus(0) == 1) return 0;
    QMX_SetMaxPulseSpeed(32767, 32767, 32767, 32767, 32767, 32767);
  }
  return 1;
}

int main(void) {
  char version[8];
  CHECK(QMX_GetVersion(version) == 4 && strcmp(version, "4.58") == 0);

  CHECK(QMX_SetGroupContent(0, 0, 0, 1, 2, 3, -1, -1) == QMX_OK);
  MACH_PARAM axis = MotionDefaultAxisRecord();
  axis.wRPM = 3000;
  axis.dwPPR = 10000;
  axis.dfPitch = 10.0;
  axis.dfHighLimit = 500.0;
  axis.dfLowimit = -500.0;
  for (uint16_t channel = 0; channel < 4; ++channel) CHECK(QMX_SetMachParam(&axis, channel, 0) == QMX_OK);
  /* U jogs on to soft limits near by: 2 mm less 0.25 above, -2 mm plus 0.5 below. */
  axis.dfHighLimit = 2.0;
  axis.dfLowimit = -2.0;
  axis.dfHighLimitMargin = 0.25;
  axis.dfLowLimitMargin = 0.5;
  CHECK(QMX_SetMachParam(&axis, 3, 0) == QMX_OK);
  CHECK(QMX_SetSysMaxSpeed(200.0) == QMX_OK);

  CARD_CONFIG cards[1] = {{QMX_CARD_PCI_4, 0, 0, 0}};
  CHECK(QMX_InitSystem(5, cards, 1) == QMX_OK);
  CHECK(QMX_GetInterpolateTime() > 4.9 && QMX_GetInterpolateTime() < 5.0);
  CHECK(QMX_CheckDryRun() == 1);

  MOTION_CONFIG profile = {'S', 'T', 50.0, 50.0, 100.0};
  CHECK(QMX_SetMotionConfig(&profile, 0) == QMX_OK);
  CHECK(QMX_GetFeedSpeed(0) == 100.0);
  CHECK(QMX_SetAccStep(3, 0) == 4);

  double x, y, z, u, v, w;
  CHECK(QMX_GetCurPos(&x, &y, &z, &u, &v, &w, 0) == QMX_OK);
  CHECK(x == 0.0 && y == 0.0 && u == 0.0 && v == 0.0);
  int32_t px, py, pz, pu, pv, pw;
  CHECK(QMX_GetPulsePos(&px, &py, &pz, &pu, &pv, &pw, 0) == QMX_OK);
  CHECK(px == 0 && pw == 0);
  CUR_COMMAND current;
  CHECK(QMX_GetCurCommand(&current, 0) == QMX_OK && current.nType == -1);

  /* Moves: every posted setting waits for the cycle, which lets the card run. */
  CHECK(QMX_Line(1.0, 2.0, 0.0, 0.0, 0.0, 0.0, 0) == 1);
  CHECK(RunUntilAt(1000, 2000, 0) == 0);
  CHECK(QMX_ArcXY(2.0, 3.0, 3.0, 2.0, 0) == 2); /* about (2, 2), through (2, 3) */
  CHECK(RunUntilAt(3000, 2000, 0) == 0);
  CHECK(QMX_CircleXY(2.0, 2.0, 1, 0) == 3);
  CHECK(RunUntilAt(3000, 2000, 0) == 0);
  CHECK(QMX_PtP(0.5, -0.25, 0.0, 0.0, 0.0, 0.0, 0) == 4);
  CHECK(RunUntilAt(500, -250, 0) == 0);
  CHECK(QMX_GetCurPos(&x, &y, &z, &u, &v, &w, 0) == QMX_OK);
  CHECK(x > 0.499 && x < 0.501 && y > -0.251 && y < -0.249);
  /* Two and a half turns about (1.5, -0.25) while Z rises by 2. */
  CHECK(QMX_HelicaXY_Z(1.5, -0.25, 2.0, 0.8, 1, 0) == 5);
  CHECK(RunUntilAt(2500, -250, 2000) == 0);
  CHECK(QMX_GetCurPos(&x, &y, &z, &u, &v, &w, 0) == QMX_OK);
  CHECK(x > 2.499 && x < 2.501 && z > 1.999 && z < 2.001);

  /* One cycle's pulses on X past the planner, then a line held, continued and sped up. */
  CHECK(WaitStopped() == 0);
  CHECK(QMX_JogPulse(500, 0, 0) == QMX_OK);
  CHECK(RunUntilAt(3000, -250, 2000) == 0);
  CHECK(QMX_Line(50.0, -0.25, 0.0, 0.0, 0.0, 0.0, 0) == 6);
  CHECK(QMX_HoldMotion(0) == QMX_OK);
  CHECK(QMX_ContiMotion(0) == QMX_OK);
  CHECK(QMX_SetOverSpeed(150.0, 0) == 150.0);
  CHECK(QMX_GetOverSpeed(0) == 150.0);
  CHECK(RunUntilAt(50000, -250, 0) == 0);
  CHECK(QMX_SetOverSpeed(100.0, 0) == 100.0);

  /* A line held in its cruise stands where it stopped, then continues to its end. */
  CHECK(QMX_Line(20.0, -0.25, 0.0, 0.0, 0.0, 0.0, 0) == 7);
  QMX_TimeDelay(20);
  CHECK(QMX_HoldMotion(0) == QMX_OK);
  CHECK(WaitStatus(2) == 0);
  CHECK(QMX_GetPulsePos(&px, &py, &pz, &pu, &pv, &pw, 0) == QMX_OK);
  const int32_t heldX = px;
  CHECK(heldX > 20000 && heldX < 50000 && py == -250);
  QMX_TimeDelay(20);
  CHECK(QMX_GetPulsePos(&px, &py, &pz, &pu, &pv, &pw, 0) == QMX_OK);
  CHECK(px == heldX);
  CHECK(QMX_ContiMotion(0) == QMX_OK);
  CHECK(RunUntilAt(20000, -250, 0) == 0);

  /* A line slowed to 40 % and a point-to-point move sped up while they run: both end exactly. */
  CHECK(QMX_Line(50.0, -0.25, 0.0, 0.0, 0.0, 0.0, 0) == 8);
  QMX_TimeDelay(15);
  CHECK(QMX_SetOverSpeed(40.0, 0) == 40.0);
  CHECK(RunUntilAt(50000, -250, 0) == 0);
  CHECK(QMX_SetOverSpeed(100.0, 0) == 100.0);
  CHECK(QMX_PtP(45.0, -0.25, 0.0, 0.0, 0.0, 0.0, 0) == 9);
  QMX_TimeDelay(5);
  CHECK(QMX_SetPtPOverSpeed(150.0, 0) == 150.0);
  CHECK(RunUntilAt(45000, -250, 0) == 0);
  CHECK(QMX_SetPtPOverSpeed(100.0, 0) == 100.0);

  /* Jogs: Z by 1.5 mm, U on to the last pulse inside its high and then its low soft limit, margins applied. */
  CHECK(WaitStopped() == 0);
  CHECK(QMX_JogSpace(1.5, 10.0, 2, 0) > 0);
  CHECK(RunUntilAt(45000, -250, 1500) == 0);
  CHECK(WaitStopped() == 0);
  CHECK(QMX_JogConti(1, 20.0, 3, 0) > 0);
  CHECK(RunUntilAtU(45000, -250, 1500, 1749) == 0);
  CHECK(WaitStopped() == 0);
  CHECK(QMX_JogConti(-1, 20.0, 3, 0) > 0);
  CHECK(RunUntilAtU(45000, -250, 1500, -1499) == 0);
  CHECK(WaitStopped() == 0);
  CHECK(QMX_GetErrorCode(0) == 0);

  /* Homing: X in mode 13 searches in minus from 45000, passes its sensor and
     takes the mark at 9000; then Y in mode 3 searches in plus from -250 and
     stops on its sensor. Both counters end at 0, Z and U stay. */
  CHECK(QMX_GetGoHomeStatus() == QMX_NOT_HOMING);
  CHECK(QMX_AbortGoHome() == QMX_NOT_HOMING);
  HOME_PARAM home;
  memset(&home, 0, sizeof home);
  home.wType = 13;
  home.wPhase0Dir = 1;
  home.dfAccTime = home.dfDecTime = 50.0;
  home.dfFindSpeed = 20.0; /* 100 pulses per cycle */
  home.dfLeaveSpeed = 2.0;
  CHECK(QMX_SetHomeConfig(&home, 0, 0) == QMX_OK);
  home.wType = 3;
  home.wPhase0Dir = 0;
  CHECK(QMX_SetHomeConfig(&home, 1, 0) == QMX_OK);
  CHECK(QMX_Home(0, 1, 255, 255, 255, 255, 0) == QMX_OK);
  CHECK(QMX_GetGoHomeStatus() == 0);
  CHECK(WaitHomed() == 0);
  CHECK(QMX_GetGoHomeStatus() == 1);
  CHECK(QMX_GetPulsePos(&px, &py, &pz, &pu, &pv, &pw, 0) == QMX_OK);
  CHECK(px == 0 && py == 0 && pz == 1500 && pu == -1499);
  CHECK(QMX_GetCurPos(&x, &y, &z, &u, &v, &w, 0) == QMX_OK);
  CHECK(x == 0.0 && y == 0.0);
  CHECK(HomeSensor(1) == 1);
  CHECK(HomeSensor(0) == 0);
  /* X's origin is the mark 1000 below its sensor: 1.5 mm on is on the sensor, 2.5 mm past it. */
  CHECK(QMX_Line(1.5, 0.0, 1.5, -1.499, 0.0, 0.0, 0) > 0);
  CHECK(RunUntilAtU(1500, 0, 1500, -1499) == 0);
  CHECK(HomeSensor(0) == 1);
  CHECK(QMX_Line(2.5, 0.0, 1.5, -1.499, 0.0, 0.0, 0) > 0);
  CHECK(RunUntilAtU(2500, 0, 1500, -1499) == 0);
  CHECK(HomeSensor(0) == 0);
  CHECK(WaitStopped() == 0);

  /* Y homed again starts on its sensor and runs for a limit; the abort stops
     it, resets the system in place (every counter reads 0 from the next
     cycle on, and stays), and the status reads 0 until a later run ends. */
  CHECK(QMX_GoHome(20.0, 20.0, 20.0, 20.0, 20.0, 20.0, 255, 0, 255, 255, 255, 255, 0) == QMX_OK);
  QMX_TimeDelay(20);
  CHECK(QMX_GetPulsePos(&px, &py, &pz, &pu, &pv, &pw, 0) == QMX_OK);
  CHECK(px == 2500 && py > 1000);
  CHECK(QMX_AbortGoHome() == QMX_OK);
  CHECK(QMX_GetGoHomeStatus() == 0);
  CHECK(QMX_AbortGoHome() == QMX_NOT_HOMING);
  QMX_TimeDelay(2);
  CHECK(QMX_GetPulsePos(&px, &py, &pz, &pu, &pv, &pw, 0) == QMX_OK);
  CHECK(px == 0 && py == 0 && pz == 0 && pu == 0);
  QMX_TimeDelay(20);
  CHECK(QMX_GetPulsePos(&px, &py, &pz, &pu, &pv, &pw, 0) == QMX_OK);
  CHECK(px == 0 && py == 0);
  CHECK(QMX_GetMotionStatus(0) == 1);
  CHECK(QMX_GetGoHomeStatus() == 0);

  CHECK(QMX_ResetMotion() == QMX_OK);

  CHECK(QMX_CloseSystem() == QMX_OK);
  CHECK(QMX_CloseSystem() == QMX_NOT_READY);
  puts("pelmor_c_caller: done");
  return 0;
}
