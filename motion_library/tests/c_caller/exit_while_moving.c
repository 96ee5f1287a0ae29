/*
 * A program that ends while its axes move, without closing the system: the
 * cards are stopped before the library's own state goes away, so the exit is
 * clean (no callback runs against freed state). Real-time simulated card.
 */
#include <stdio.h>
#include <stdlib.h>

#include "QMXLPCI_50.h"
#include "example_axis.h"

int main(void) {
  MACH_PARAM axis = ExampleAxis(1000.0);
  for (uint16_t channel = 0; channel < 4; ++channel) QMX_SetMachParam(&axis, channel, 0);

  CARD_CONFIG cards[1] = {{QMX_CARD_PCI_4, 0, 0, 0}};
  if (QMX_InitSystem(1, cards, 1) != QMX_OK) {
    fprintf(stderr, "the simulated card did not open\n");
    return 1;
  }
  QMX_SetFeedSpeed(50.0, 0);
  for (int i = 0; i < 50; ++i) QMX_Line(i % 2 ? 0.0 : 500.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0, 0x01);
  QMX_TimeDelay(50);
  if (QMX_GetMotionStatus(0) != QMX_MOVING) {
    fprintf(stderr, "the axis should be moving\n");
    return 1;
  }
  exit(0);
}
