/*
 * What the older motion library's header warns a new caller of, checked
 * against the install: on the four-axis card a six-axis entry and
 * QMX_InitPCI do not open, a four-axis entry does; groups are set before the
 * open only; a line is refused with -7 until the top speed is set and the
 * feed set after it. Exit 0 when every step did.
 */
#include "Pelmor.h"
#include "outside_caller.h"

int main(void) {
  MACH_PARAM axis = CallerAxis();
  for (uint16_t channel = 0; channel < 4; ++channel) CHECK(QMX_SetMachParam(&axis, channel, 0) == QMX_OK);
  CHECK(QMX_SetGroupContent(0, 0, 0, 1, 2, 3, -1, -1) == QMX_OK);
  CARD_CONFIG six[1] = {{QMX_CARD_PCI_6, 0, 0, 0}};
  CHECK(QMX_InitSystem(5, six, 1) == QMX_FAILED);
  CHECK(QMX_InitPCI(5) == QMX_FAILED);
  CARD_CONFIG four[1] = {{QMX_CARD_PCI_4, 0, 0, 0}};
  CHECK(QMX_InitSystem(5, four, 1) == QMX_OK);
  CHECK(QMX_SetGroupContent(1, 0, 0, -1, -1, -1, -1, -1) == QMX_FAILED);
  CHECK(QMX_SetFeedSpeed(25.0, 0) == 25.0); /* answers the speed asked for, keeps 0 */
  CHECK(QMX_Line(2.0, 1.0, 0.0, 0.0, 0.0, 0.0, 0) == QMX_BAD_SPEED);
  CHECK(QMX_SetSysMaxSpeed(100.0) == QMX_OK);
  CHECK(QMX_Line(2.0, 1.0, 0.0, 0.0, 0.0, 0.0, 0) == QMX_BAD_SPEED);
  CHECK(QMX_SetFeedSpeed(25.0, 0) == 25.0);
  CHECK(QMX_Line(2.0, 1.0, 0.0, 0.0, 0.0, 0.0, 0) > 0);
  CHECK(QMX_CloseSystem() == QMX_OK);
  puts("pelmor_pitfalls: as the header says");
  return 0;
}
