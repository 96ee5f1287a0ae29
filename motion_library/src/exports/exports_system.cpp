// Exports of the system, its groups, simulation and the FIFO threshold.
#include <cstring>

#include "QMXLPCI_50.h"
#include "cycle.h"
#include "motion_common/export_guard.h"
#include "pulse_output.h"
#include "records.h"
#include "system_lifecycle.h"

using namespace qmx;

// The caller's card table and count go through unchecked here, so InitSystem has to judge them.
// The final false tells this call apart from QMX_InitPCI, which has no table to give and passes
// null, 0 and true.
QMX_API QMX_RESULT QMX_InitSystem(int32_t periodMs, CARD_CONFIG* cards, uint16_t count) {
  return motion_common::GuardExport<QMX_RESULT>(
      QMX_FAILED, [&]() -> QMX_RESULT { return InitSystem(periodMs, cards, count, false); });
}

QMX_API QMX_RESULT QMX_InitPCI(int32_t periodMs) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED,
                                                [&]() -> QMX_RESULT { return InitSystem(periodMs, nullptr, 0, true); });
}

QMX_API QMX_RESULT QMX_CloseSystem(void) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED, [&]() -> QMX_RESULT { return CloseSystem(); });
}

QMX_API QMX_RESULT QMX_CreateGroup(int32_t chX, int32_t chY, int32_t chZ, int32_t chU, int32_t chV, int32_t chW,
                                   int32_t card) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED, [&]() -> QMX_RESULT {
    // The order X, Y, Z, U, V, W makes the array index the axis number, so swapping two entries
    // would map channels to the wrong axes. The array lives only until CreateGroup returns.
    const int32_t channels[6] = {chX, chY, chZ, chU, chV, chW};
    return CreateGroup(channels, card);
  });
}

QMX_API QMX_RESULT QMX_CloseGroup(uint16_t group) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED, [&]() -> QMX_RESULT { return CloseGroup(group); });
}

QMX_API QMX_RESULT QMX_CloseAllGroups(void) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED, [&]() -> QMX_RESULT { return CloseAllGroups(); });
}

QMX_API QMX_RESULT QMX_SetGroupConfig(GROUP_CONFIG* table) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED, [&]() -> QMX_RESULT { return SetGroupConfig(table); });
}

QMX_API QMX_RESULT QMX_GetVersion(char* buffer) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED, [&]() -> QMX_RESULT {
    if (!buffer) return QMX_BAD_ARGUMENT;
    // No size is passed in, so the caller must provide at least sizeof(kVersionText) bytes. The
    // copy includes the terminator, while the result leaves it out: a text of 5 characters writes
    // 6 bytes and returns 5.
    std::memcpy(buffer, kVersionText, sizeof(kVersionText));
    return static_cast<QMX_RESULT>(sizeof(kVersionText) - 1);
  });
}

QMX_API void QMX_EnableSimulation(void) {
  // The export returns void, so a caller gets no sign of whether the switch took place.
  motion_common::GuardExport([&] { SetSimulation(true); });
}

QMX_API void QMX_DisableSimulation(void) {
  motion_common::GuardExport([&] { SetSimulation(false); });
}

QMX_API void QMX_SimulationRoutine(void) {
  motion_common::GuardExport([&] { SimulationStep(); });
}

QMX_API int32_t QMX_SetMaxPulseStockNum(int32_t value) {
  // The result of SetStockThreshold goes back unchanged.
  return motion_common::GuardExport<int32_t>(QMX_FAILED, [&]() -> int32_t { return SetStockThreshold(value); });
}
