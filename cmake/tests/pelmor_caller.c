/*
 * An outside caller of the installed older motion library, built from the
 * install alone (pkg-config Pelmor): it opens one four-axis card, runs a line
 * on group 0 (X..U on channels 0-3), waits a bounded while for the group to
 * stop and checks where it stands. Exit 0 when every step did.
 */
#include "Pelmor.h"
#include "outside_caller.h"

#define PELMOR_STOPPED 1 /* QMX_GetMotionStatus: 0 moving, 1 stopped, 2 held, 3 dwelling */

int main(void) {
  char version[8] = "";
  CHECK(QMX_GetVersion(version) > 0 && strcmp(version, "4.58") == 0);
  MACH_PARAM axis = CallerAxis();
  for (uint16_t channel = 0; channel < 4; ++channel) CHECK(QMX_SetMachParam(&axis, channel, 0) == QMX_OK);
  CHECK(QMX_SetSysMaxSpeed(100.0) == QMX_OK);
  CHECK(QMX_SetGroupContent(0, 0, 0, 1, 2, 3, -1, -1) == QMX_OK);
  CARD_CONFIG cards[1] = {{QMX_CARD_PCI_4, 0, 0, 0}};
  CHECK(QMX_InitSystem(5, cards, 1) == QMX_OK);
  CHECK(QMX_SetFeedSpeed(25.0, 0) == 25.0);
  CHECK(QMX_Line(2.0, 1.0, 0.0, 0.0, 0.0, 0.0, 0) > 0);
  int n = 0;
  for (; n < 4000 && QMX_GetMotionStatus(0) != PELMOR_STOPPED; ++n) QMX_TimeDelay(5); /* at most 20 s of cycles */
  CHECK(n < 4000);
  int32_t x = 0, y = 0, z, u, v, w;
  CHECK(QMX_GetPulsePos(&x, &y, &z, &u, &v, &w, 0) == QMX_OK);
  CHECK(x == 2000 && y == 1000);
  CHECK(QMX_CloseSystem() == QMX_OK);
  puts("pelmor_caller: the line ended on its target");
  return 0;
}
