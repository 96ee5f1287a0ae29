/*
 * A program that ends while its axes move, without closing the system: the
 * cards are stopped before the library's own state goes away, so the exit is
 * clean (no callback runs against freed state). Real-time simulated card.
 */
#include <stdio.h>
#include <stdlib.h>

#include "QMXLPCI_50.h"

int main(void) {
  MACH_PARAM axis = {0};
  axis.wRPM = 3000;
  axis.dwPPR = 1000;
  axis.dfPitch = 1.0;
  axis.dfGearRatio = 1.0;
  axis.dfHighLimit = 1000.0;
  axis.dfLowimit = -1000.0;
  axis.wPulseWidth = 64;
  axis.HomeConfig.wPhase1Dir = 1;
  axis.EncoderConfig.wInputRate = 4;
  axis.wOverTravelUpSensorMode = 2;
  axis.wOverTravelDownSensorMode = 2;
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
