#pragma once
// The axis record every channel holds until a caller stores its own: 1000
// pulses per unit, 1000 rpm, travel limits at +-10^7 units.
#include "records.h"

namespace qmx {

inline MACH_PARAM DefaultAxisRecord() {
  MACH_PARAM r{};
  r.wDirection = 0;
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

}  // namespace qmx
