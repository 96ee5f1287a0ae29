#pragma once
// Motion status, aborts and error codes of a group, as the cycle and the
// exports both need them.
#include <cstdint>

namespace qmx {

// 0 moving, 1 stopped, 2 held, 3 dwelling.
int MotionStatus(int group);
void AbortMotion(int group);
// The group's QMX_GROUP_ERROR, 0 when none.
std::uint16_t GroupErrorCode(int group);
// Each mapped axis's group target position becomes its reference position
// (machine units): where the axis was commanded to, not where the queue ended.
void TargetsFromReference(int group);
// Takes the positions of the masked axes back from the card (after aborts,
// homing and dry run) into the kernel and the group target position.
void ResyncGroupPositions(int group);
// The largest point-to-point speed ratio (percent) at which no mapped axis of
// the group exceeds the system maximum speed; infinite for a group without axes.
double PtpRatioCap(int group);
// The point-to-point speed ratio, capped by PtpRatioCap; returns the stored ratio.
double SetPtpRatio(int group, double ratio);

}  // namespace qmx
