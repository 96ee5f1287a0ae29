// Exports of the pitch compensation.
#include "QMXLPCI_50.h"
#include "lookups.h"
#include "motion_common/export_guard.h"

using namespace qmx;

// Only stages the table: nothing reaches the channel until QMX_UpdateCompParam runs. There is no
// readiness test, so tables can be staged beforehand.
QMX_API QMX_RESULT QMX_SetCompParam(COMP_PARAM* table, uint16_t channel, uint16_t card) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED, [&]() -> QMX_RESULT {
    if (channel >= kChannels || card >= kCards || !table) return QMX_BAD_ARGUMENT;
    COMP_PARAM& staged = State().stagedCompensation[card * kChannels + channel];
    staged = *table;
    // The limit applies to the staged record, not to the caller's table: 300 is staged as 256.
    if (staged.originIndex > 256) staged.originIndex = 256;
    return QMX_OK;
  });
}

// Publishes every slot, not just those staged since the last call.
QMX_API QMX_RESULT QMX_UpdateCompParam(void) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED, [&]() -> QMX_RESULT {
    if (!IsReady()) return NotReady();
    LibraryState& s = State();
    for (int slot = 0; slot < kAxisRecords; ++slot) {
      const COMP_PARAM& staged = s.stagedCompensation[slot];
      ChannelState& ch = s.channels[slot];
      ch.compOrigin.Store(staged.originIndex);
      for (int i = 0; i < 256; ++i) {
        s.compTables[slot].forward[i].Store(staged.forward[i]);
        s.compTables[slot].backward[i].Store(staged.backward[i]);
      }
      // Stored after the slot's origin and both tables; a negative interval becomes 0.
      ch.compInterval.Store(staged.interval < 0 ? 0 : staged.interval);
    }
    return QMX_OK;
  });
}
