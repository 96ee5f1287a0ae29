#pragma once
// The per-group command and pulse queues and the queueing step that numbers
// commands and keeps the group target positions.
#include <cstdint>

#include "records.h"

namespace qmx {

bool PushCommand(int group, const IpoCommand& record);
bool PopCommand(int group, IpoCommand& destination, bool pop);
std::int32_t CommandCount(int group);
void FlushCommands(int group);

// Raises the Start request first when the output was idle.
bool PushPulseRecord(int group, const PulseRecord& record);
void FlushPulses(int group);
bool PulsesPending(int group);

bool SetQueueSize(int group, std::int32_t size);
std::int32_t GetQueueSize(int group);

// Whether a motion command's targets must be pulse positions the card can hold.
// A jog to the travel limit runs until stopped and is let through.
enum class PulseRangeCheck : std::uint8_t { kTargets, kNone };

// Numbers, completes and queues a command of codes 0x1001-0x100A; the command
// index, or QMX_BAD_SPEED / QMX_BAD_ARGUMENT (a target beyond the pulse range;
// nothing is queued) / QMX_QUEUE_FULL.
std::int32_t EnqueueMotionCommand(IpoCommand record, int group, PulseRangeCheck check = PulseRangeCheck::kTargets);
// Takes the group's next command index (0..29999, then 0).
std::int32_t TakeCommandIndex(int group);

}  // namespace qmx
