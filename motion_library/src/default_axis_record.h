#pragma once
// The axis record every channel holds until a caller stores its own: the one
// both library builds share.
#include "motion_common/default_axis.h"
#include "records.h"

namespace qmx {

inline MACH_PARAM DefaultAxisRecord() { return MotionDefaultAxisRecord(); }

}  // namespace qmx
