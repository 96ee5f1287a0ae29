#include "override_requests.h"

#include "QMXLPCI_50.h"
#include "lookups.h"
#include "motion_control.h"
#include "waits.h"

namespace qmx {
namespace {

// Polls until the group's override request is lowered; false on time-out.
bool WaitUntilTaken(int group) {
  const GroupKernel& k = State().kernel[group];
  const int limit = PollLimit();
  for (int poll = 0; poll < limit && k.overrideRequest.Load() == kRaised; ++poll) GroupWaitStep(group);
  return k.overrideRequest.Load() != kRaised;
}

}  // namespace

double CapPathOverride(int group, double percent) {
  const LibraryState& s = State();
  const double feed = s.groups[group].feedSpeed.Load();
  const double systemMax = s.systemMaxSpeed.Load();
  if (percent * feed * 0.01 > systemMax) percent = systemMax / feed * 100.0;
  return percent;
}

double CapPtpOverride(int group, double percent) {
  const double ratio = State().groups[group].ptpRatio.Load();
  const double cap = PtpRatioCap(group);
  if (percent * ratio * 0.01 > cap) percent = cap / ratio * 100.0;
  return percent;
}

double PostOverride(int group, std::uint16_t code, double percent) {
  GroupKernel& k = State().kernel[group];
  // A request of the other kind still waiting would lose its code to this one.
  if (k.overrideRequest.Load() == kRaised && k.overrideCode.Load() != code && !WaitUntilTaken(group)) return QMX_TIMEOUT;
  (code == kFeedOverride ? k.askedFeedOverride : k.askedPtpOverride).Store(percent);
  k.overrideCode.Store(code);
  k.overrideRequest.Store(kRaised);
  return WaitUntilTaken(group) ? percent : QMX_TIMEOUT;
}

}  // namespace qmx
