/* The axis record a channel holds until a caller stores its own: 1000 pulses
   per unit, 1000 rpm, pitch and gear ratio 1, travel limits at +-10^7 units.
   Plain C, so C callers and tests start from the same record the libraries do. */
#ifndef MOTION_DEFAULT_AXIS_H
#define MOTION_DEFAULT_AXIS_H

#include <string.h>

#include "motion_common/motion_records.h"

static inline MACH_PARAM MotionDefaultAxisRecord(void) {
  MACH_PARAM r;
  memset(&r, 0, sizeof r);
  r.wRPM = 1000;
  r.dwPPR = 1000;
  r.dfPitch = 1.0;
  r.dfGearRatio = 1.0;
  r.dfHighLimit = 10000000.0;
  r.dfLowimit = -10000000.0;
  r.wPulseWidth = 64;
  r.HomeConfig.wPhase1Dir = 1;
  r.EncoderConfig.wInputRate = 4;
  r.wOverTravelUpSensorMode = 2;
  r.wOverTravelDownSensorMode = 2;
  return r;
}

#endif
