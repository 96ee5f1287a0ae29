/*
 * A C caller of the motion library: it sees nothing but the public header and
 * links nothing but the shared library. It opens one four-axis card, defines
 * group 0 with X..U on channels 0-3, runs a line, an arc and a full circle,
 * and checks the positions it reads back. Exit status 0 when all hold.
 */
#include <math.h>
#include <stdio.h>

#include "QMXLPCI_50.h"
#include "example_axis.h"

static int failures = 0;

static void Check(int ok, const char* what) {
  if (!ok) {
    fprintf(stderr, "FAILED: %s\n", what);
    ++failures;
  }
}

/* Waits for the group to stand, one cycle at a time, at most 20 s of cycles. */
static int WaitStopped(void) {
  int n;
  for (n = 0; n < 4000; ++n) {
    if (QMX_GetMotionStatus(0) == QMX_STOPPED) return 1;
    QMX_TimeDelay(5);
  }
  return 0;
}

static void CheckPosition(double x, double y, double z, double u, const char* what) {
  double p[4] = {NAN, NAN, NAN, NAN};
  int32_t pulses[4] = {0, 0, 0, 0};
  Check(QMX_GetCurPos(&p[0], &p[1], &p[2], &p[3], NULL, NULL, 0) == QMX_OK, what);
  Check(QMX_GetPulsePos(&pulses[0], &pulses[1], &pulses[2], &pulses[3], NULL, NULL, 0) == QMX_OK, what);
  const double want[4] = {x, y, z, u};
  for (int i = 0; i < 4; ++i) {
    if (fabs(p[i] - want[i]) > 1e-9 || pulses[i] != (int32_t)lround(want[i] * 1000.0)) {
      fprintf(stderr, "%s: axis %d at %.6f (%d pulses), expected %.6f\n", what, i, p[i], pulses[i], want[i]);
      ++failures;
    }
  }
}

int main(void) {
  MACH_PARAM axis = ExampleAxis(100.0);

  Check(QMX_CloseAllGroups() == QMX_OK, "close all groups");
  Check(QMX_CreateGroup(0, 1, 2, 3, -1, -1, 0) == 0, "group 0 on channels 0-3");
  Check(QMX_SetSysMaxSpeed(100.0) == QMX_OK, "system maximum speed");
  for (uint16_t channel = 0; channel < 4; ++channel)
    Check(QMX_SetMachParam(&axis, channel, 0) == QMX_OK, "machine parameters");

  CARD_CONFIG cards[1] = {{QMX_CARD_PCI_4, 0, 0, 0}};
  if (QMX_InitSystem(5, cards, 1) != QMX_OK) {
    fprintf(stderr, "FAILED: the simulated card did not open\n");
    return 1;
  }
  Check(QMX_SetFeedSpeed(25.0, 0) == 25.0, "feed speed");

  Check(QMX_Line(2.0, 1.0, 0.5, -1.0, 0.0, 0.0, 0, 0x0F) >= 0, "queue the line");
  Check(WaitStopped(), "the line ends");
  CheckPosition(2.0, 1.0, 0.5, -1.0, "after the line");

  /* A half circle about (2, 2) through (3, 2), from (2, 1) to (2, 3). */
  Check(QMX_ArcXY(3.0, 2.0, 2.0, 3.0, 0) >= 0, "queue the arc");
  Check(WaitStopped(), "the arc ends");
  CheckPosition(2.0, 3.0, 0.5, -1.0, "after the arc");

  /* A full circle about (2, 2.5) ends where it started. */
  Check(QMX_CircleXY(2.0, 2.5, 1, 0) >= 0, "queue the circle");
  Check(WaitStopped(), "the circle ends");
  CheckPosition(2.0, 3.0, 0.5, -1.0, "after the circle");

  Check(QMX_GetErrorCode(0) == 0, "no group error");
  Check(QMX_CloseSystem() == QMX_OK, "close");
  if (failures == 0) printf("line, arc and circle ended on their targets\n");
  return failures == 0 ? 0 : 1;
}
