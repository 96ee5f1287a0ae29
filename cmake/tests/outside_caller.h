/* What both outside callers share: the step check and the axis record they
   give every channel. Copied beside them: nothing of the source tree is on
   their include path. */
#ifndef OUTSIDE_CALLER_H
#define OUTSIDE_CALLER_H

#include <stdio.h>
#include <string.h>

#include "motion_common/motion_records.h"

#define CHECK(cond)                                              \
  do {                                                           \
    if (!(cond)) {                                               \
      fprintf(stderr, "%s:%d: %s\n", __FILE__, __LINE__, #cond); \
      return 1;                                                  \
    }                                                            \
  } while (0)

/* 1000 pulses per unit, 50 units per second at most, no over-travel switches. */
static MACH_PARAM CallerAxis(void) {
  MACH_PARAM axis;
  memset(&axis, 0, sizeof axis);
  axis.wRPM = 3000;
  axis.dwPPR = 1000;
  axis.dfPitch = 1.0;
  axis.dfGearRatio = 1.0;
  axis.dfHighLimit = 1000.0;
  axis.dfLowimit = -1000.0;
  axis.wPulseWidth = 64;
  axis.EncoderConfig.wInputRate = 4;
  axis.wOverTravelUpSensorMode = axis.wOverTravelDownSensorMode = 2;
  return axis;
}

#endif
