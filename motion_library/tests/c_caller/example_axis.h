/* The axis record both C callers use: the default record at 3000 rpm, limits at +/-limit. */
#ifndef EXAMPLE_AXIS_H
#define EXAMPLE_AXIS_H

#include "QMXLPCI_50.h"
#include "motion_common/default_axis.h"

static MACH_PARAM ExampleAxis(double limit) {
  MACH_PARAM axis = MotionDefaultAxisRecord();
  axis.wRPM = 3000;
  axis.dfHighLimit = limit;
  axis.dfLowimit = -limit;
  return axis;
}

#endif
