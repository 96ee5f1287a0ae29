/* The axis record both C callers use: 1000 pulses per unit, limits at +/-limit. */
#ifndef EXAMPLE_AXIS_H
#define EXAMPLE_AXIS_H

#include "QMXLPCI_50.h"

static MACH_PARAM ExampleAxis(double limit) {
  MACH_PARAM axis = {0};
  axis.wRPM = 3000;
  axis.dwPPR = 1000;
  axis.dfPitch = 1.0;
  axis.dfGearRatio = 1.0;
  axis.dfHighLimit = limit;
  axis.dfLowimit = -limit;
  axis.wPulseWidth = 64;
  axis.HomeConfig.wPhase1Dir = 1;
  axis.EncoderConfig.wInputRate = 4;
  axis.wOverTravelUpSensorMode = 2;
  axis.wOverTravelDownSensorMode = 2;
  return axis;
}

#endif
