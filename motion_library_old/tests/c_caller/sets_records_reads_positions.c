/*
 * A C program on the older library alone: it defines a group, sets axis
 * records and group settings, opens the default simulated card, reads
 * positions and settings back, runs a line, an arc, a circle, a
 * point-to-point move and a helix, jogs, holds and continues a line and
 * overrides its speed, reads where they ended and closes. Exit 0 when every
 * step did.
 */
#include <stdio.h>
#include <string.h>

#include "Pelmor.h"

#define CHECK(cond)                                      \
  do {                                                   \
    if (!(cond)) {                                       \
      fprintf(stderr, "%s:%d: %s\n", __FILE__, __LINE__, #cond); \
      return 1;                                          \
    }                                                    \
  } while (0)

/* Lets the cycle run until the queue ran empty with X, Y and Z at the given pulses: 0, or 1. */
static int RunUntilAt(int32_t wantX, int32_t wantY, int32_t wantZ) {
  const volatile uint8_t* queueEmpty = (const volatile uint8_t*)QMX_GetIPOCommandFlagPtr(0);
  if (!queueEmpty) return 1;
  for (int n = 0; n < 5000; ++n) {
    int32_t px, py, pz, pu, pv, pw;
    QMX_SetMaxPulseSpeed(32767, 32767, 32767, 32767, 32767, 32767);
    if (QMX_GetPulsePos(&px, &py, &pz, &pu, &pv, &pw, 0) != QMX_OK) return 1;
    if (px == wantX && py == wantY && pz == wantZ && *queueEmpty == 255) return 0;
  }
  return 1;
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
  MACH_PARAM axis;
  memset(&axis, 0, sizeof axis);
  axis.wRPM = 3000;
  axis.dwPPR = 10000;
  axis.dfPitch = 10.0;
  axis.dfGearRatio = 1.0;
  axis.dfHighLimit = 500.0;
  axis.dfLowimit = -500.0;
  axis.wPulseWidth = 64;
  axis.wOverTravelUpSensorMode = 2;
  axis.wOverTravelDownSensorMode = 2;
  for (uint16_t channel = 0; channel < 4; ++channel) CHECK(QMX_SetMachParam(&axis, channel, 0) == QMX_OK);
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
  CHECK(QMX_ResetMotion() == QMX_OK);

  CHECK(QMX_CloseSystem() == QMX_OK);
  CHECK(QMX_CloseSystem() == QMX_NOT_READY);
  puts("pelmor_c_caller: done");
  return 0;
}
