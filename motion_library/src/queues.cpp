/*
 * Puts a group check in front of each group's ring buffers and turns a caller's command into a
 * complete queued record. A motion command is checked for speed and pulse range, numbered, given
 * the group's ramp settings and pushed. Only after a successful push does the group target move,
 * and the next command's range check and relative distance start from that target.
 */
#include "queues.h"

#include "group_kernel.h"
#include "lookups.h"
#include "pulse_range.h"

namespace qmx {

bool PushCommand(int group, const IpoCommand& record) {
  return IsGroupDefined(group) && State().commandQueues[group].Push(record);
}

bool PopCommand(int group, IpoCommand& destination, bool pop) {
  return IsGroupDefined(group) && State().commandQueues[group].Get(destination, pop);
}

std::int32_t CommandCount(int group) {
  if (!IsGroupDefined(group) || !State().kernelReady.Load()) return 0;
  return State().commandQueues[group].Count();
}

void FlushCommands(int group) {
  if (IsGroupDefined(group) && State().kernelReady.Load()) State().commandQueues[group].Flush();
}

bool PushPulseRecord(int group, const PulseRecord& record) {
  if (!IsGroupDefined(group)) return false;
  LibraryState& s = State();
  // DispatchPulses raises the idle marker once no group has anything pending and clears it when it
  // takes the next record.
  if (s.idleMarker.Load() == kRaised) s.startRequest.Store(kRaised);
  return s.pulseQueues[group].Push(record);
}

void FlushPulses(int group) {
  if (IsGroupDefined(group)) State().pulseQueues[group].Flush();
}

bool PulsesPending(int group) { return IsGroupDefined(group) && State().pulseQueues[group].Count() > 0; }

bool SetQueueSize(int group, std::int32_t size) {
  if (size <= 0 || group < 0 || group >= kGroups) return false;
  LibraryState& s = State();
  // Resizing empties the queue, so a live one is resized only while its kernel group is idle.
  // Before the kernel is ready the size is merely stored.
  if (s.kernelReady.Load() && IsGroupDefined(group)) {
    if (s.kernel[group].state.Load() != kGroupIdle) return false;
    s.commandQueues[group].Resize(size);
  }
  s.groups[group].queueSize.Store(size);
  return true;
}

std::int32_t GetQueueSize(int group) {
  if (group < 0 || group >= kGroups) return 0;
  const std::int32_t size = State().groups[group].queueSize.Load();
  return size > 0 ? size : kDefaultQueueSize;
}

std::int32_t TakeCommandIndex(int group) {
  Shared<std::int32_t>& counter = State().groups[group].commandCounter;
  std::int32_t index = counter.Load();
  std::int32_t next;
  // The exchange succeeds only if no other caller took this index meanwhile; otherwise the
  // successor is worked out again. After 29999 the stored successor is 0.
  do {
    next = index + 1 >= kCommandIndexLimit ? 0 : index + 1;
  } while (!counter.CompareExchange(index, next));
  return index;
}

std::int32_t EnqueueMotionCommand(IpoCommand record, int group, PulseRangeCheck check) {
  const bool motion = IsMotionCode(record.code);
  // Written as a negation so that a NaN speed is refused along with zero and negative ones.
  if (motion && !(record.speed > 0.0)) return QMX_BAD_SPEED;
  GroupSettings& settings = State().groups[group];
  if (motion && check == PulseRangeCheck::kTargets) {
    double start[kAxes];
    // The start is where the last queued command ends, not where the axes are now.
    for (int i = 0; i < kAxes; ++i) start[i] = settings.target[i].Load();
    if (!CommandFitsInPulses(group, record, start)) return QMX_BAD_ARGUMENT;
  }
  record.index = TakeCommandIndex(group);
  // Point-to-point moves carry a ramp per axis; the other motion codes use element 0 alone for the
  // whole path.
  if (record.code == kCodePointToPoint) {
    for (int i = 0; i < kAxes; ++i) {
      record.accShape[i] = settings.ptpAccShape[i].Load();
      record.decShape[i] = settings.ptpDecShape[i].Load();
      record.accSteps[i] = settings.ptpAccSteps[i].Load();
      record.decSteps[i] = settings.ptpDecSteps[i].Load();
    }
  } else if (motion) {
    record.accShape[0] = settings.accShape.Load();
    record.decShape[0] = settings.decShape.Load();
    record.accSteps[0] = settings.accSteps.Load();
    record.decSteps[0] = settings.decSteps.Load();
  }
  if (motion) {
    for (int i = 0; i < kAxes; ++i)
      if (!IsAxisMapped(group, i)) record.target[i] = 0.0;
  }
  if (!PushCommand(group, record)) return QMX_QUEUE_FULL;
  if (motion) {
    for (int i = 0; i < kAxes; ++i) {
      if (!IsAxisMapped(group, i)) continue;
      // With a target of 10, a relative 5 stores 15 and an absolute 5 stores 5. A full queue
      // returns earlier and leaves the target alone.
      settings.target[i].Store(record.relative ? settings.target[i].Load() + record.target[i] : record.target[i]);
    }
  }
  return record.index;
}

}  // namespace qmx
