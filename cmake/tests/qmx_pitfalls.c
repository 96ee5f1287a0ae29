/*
 * What the newer motion library's header warns a new caller of, checked
 * against the install: on the four-axis card a six-axis entry and
 * QMX_InitPCI do not open, a four-axis entry does, and groups are made
 * before the open only. Exit 0 when every step did.
 */
#include "QMXLPCI_50.h"
#include "outside_caller.h"

int main(void) {
  const MACH_PARAM axis = CallerAxis();
  for (uint16_t channel = 0; channel < 4; ++channel) CHECK(QMX_SetMachParam(&axis, channel, 0) == QMX_OK);
  CHECK(QMX_SetSysMaxSpeed(100.0) == QMX_OK);
  CHECK(QMX_CloseAllGroups() == QMX_OK);
  CHECK(QMX_CreateGroup(0, 1, 2, 3, -1, -1, 0) == 0);
  CARD_CONFIG six[1] = {{QMX_CARD_PCI_6, 0, 0, 0}};
  CHECK(QMX_InitSystem(5, six, 1) == QMX_FAILED);
  CHECK(QMX_InitPCI(5) == QMX_FAILED);
  CARD_CONFIG four[1] = {{QMX_CARD_PCI_4, 0, 0, 0}};
  CHECK(QMX_InitSystem(5, four, 1) == QMX_OK);
  CHECK(QMX_CreateGroup(-1, -1, -1, -1, -1, -1, 0) == QMX_FAILED);
  CHECK(QMX_CloseAllGroups() == QMX_FAILED);
  CHECK(QMX_CloseSystem() == QMX_OK);
  CHECK(QMX_CloseAllGroups() == QMX_OK);
  puts("qmx_pitfalls: as the header says");
  return 0;
}
