// Exports of the system, its groups, simulation and the FIFO threshold.
#include <cstring>

#include "QMXLPCI_50.h"
#include "cycle.h"
#include "pulse_output.h"
#include "records.h"
#include "system_lifecycle.h"

using namespace qmx;

QMX_API QMX_RESULT QMX_InitSystem(int32_t periodMs, CARD_CONFIG* cards, uint16_t count) {
  return InitSystem(periodMs, cards, count, false);
}

QMX_API QMX_RESULT QMX_InitPCI(int32_t periodMs) { return InitSystem(periodMs, nullptr, 0, true); }

QMX_API QMX_RESULT QMX_CloseSystem(void) { return CloseSystem(); }

QMX_API QMX_RESULT QMX_CreateGroup(int32_t chX, int32_t chY, int32_t chZ, int32_t chU, int32_t chV, int32_t chW,
                                   int32_t card) {
  const int32_t channels[6] = {chX, chY, chZ, chU, chV, chW};
  return CreateGroup(channels, card);
}

QMX_API QMX_RESULT QMX_CloseGroup(uint16_t group) { return CloseGroup(group); }

QMX_API QMX_RESULT QMX_CloseAllGroups(void) { return CloseAllGroups(); }

QMX_API QMX_RESULT QMX_SetGroupConfig(GROUP_CONFIG* table) { return SetGroupConfig(table); }

QMX_API QMX_RESULT QMX_GetVersion(char* buffer) {
  if (!buffer) return QMX_BAD_ARGUMENT;
  std::memcpy(buffer, kVersionText, sizeof(kVersionText));
  return static_cast<QMX_RESULT>(sizeof(kVersionText) - 1);
}

QMX_API void QMX_EnableSimulation(void) { SetSimulation(true); }

QMX_API void QMX_DisableSimulation(void) { SetSimulation(false); }

QMX_API void QMX_SimulationRoutine(void) { SimulationStep(); }

QMX_API int32_t QMX_SetMaxPulseStockNum(int32_t value) { return SetStockThreshold(value); }
