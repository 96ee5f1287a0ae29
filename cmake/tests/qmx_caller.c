/*
 * An outside caller of the installed newer motion library, built from the
 * install alone (pkg-config QMXLPCI_50): it opens one four-axis card, runs a
 * line on group 0 (X..U on channels 0-3), waits a bounded while for the group
 * to stop and checks where it stands. Exit 0 when every step did.
 */
#include "QMXLPCI_50.h"
#include "outside_caller.h"

int main(void) {
  char version[8] = "";
  CHECK(QMX_GetVersion(version) > 0 && strcmp(version, "5.01") == 0);
  const MACH_PARAM axis = CallerAxis();
  for (uint16_t channel = 0; channel < 4; ++channel) CHECK(QMX_SetMachParam(&axis, channel, 0) == QMX_OK);
  CHECK(QMX_SetSysMaxSpeed(100.0) == QMX_OK);
  CHECK(QMX_CloseAllGroups() == QMX_OK);
  CHECK(QMX_CreateGroup(0, 1, 2, 3, -1, -1, 0) == 0);
  CARD_CONFIG cards[1] = {{QMX_CARD_PCI_4, 0, 0, 0}};
  CHECK(QMX_InitSystem(5, cards, 1) == QMX_OK);
  CHECK(QMX_SetFeedSpeed(25.0, 0) == 25.0);
  CHECK(QMX_Line(2.0, 1.0, 0.0, 0.0, 0.0, 0.0, 0, 0x0F) >= 0);
  int n = 0;
  for (; n < 4000 && QMX_GetMotionStatus(0) != QMX_STOPPED; ++n) QMX_TimeDelay(5); /* at most 20 s of cycles */
  CHECK(n < 4000);
  int32_t x = 0, y = 0;
  CHECK(QMX_GetPulsePos(&x, &y, NULL, NULL, NULL, NULL, 0) == QMX_OK);
  CHECK(x == 2000 && y == 1000);
  CHECK(QMX_CloseSystem() == QMX_OK);
  puts("qmx_caller: the line ended on its target");
  return 0;
}
