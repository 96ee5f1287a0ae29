// Card I/O exports: the two remote I/O sets. The library always uses port 0,
// slave 0 and interrupt type register 0 of a set.
#include "QMXLPCI_50.h"
#include "RAVODrv.h"
#include "card_io_checks.h"

using namespace qmx;

namespace {

bool BadSet(uint16_t set, uint16_t card) { return set > 1 || card >= kCards; }

// While the transmission status reads 0, the raw status is reported inverted.
std::int32_t LinkStatus(int16_t* status, uint16_t set, uint16_t card,
                        int (*read)(unsigned short, short*, unsigned short)) {
  if (const std::int32_t r = CheckCardCall(BadSet(set, card), card); r != QMX_OK) return r;
  short transmission = 0;
  short value = 0;
  if (!RAVO_RIO_GetTransStatus(set, &transmission, card) || !read(set, &value, card)) return QMX_FAILED;
  if (status) *status = transmission == 0 ? (value == 1 ? 0 : 1) : value;
  return QMX_OK;
}

}  // namespace

QMX_API QMX_RESULT QMX_SetRIOUpdateRate(double rate, uint16_t set, uint16_t card) {
  const int divider = ClockDividerOfRate(20.0, rate);
  const bool bad = !(rate > 0.0) || BadSet(set, card) || divider < 0;
  if (const std::int32_t r = CheckCardCall(bad, card); r != QMX_OK) return r;
  return DriverResult(RAVO_RIO_SetClockDivider(set, static_cast<uint16_t>(divider), card));
}

QMX_API QMX_RESULT QMX_SetRIOClockDivider(uint16_t divider, uint16_t set, uint16_t card) {
  if (const std::int32_t r = CheckCardCall(divider > 255 || BadSet(set, card), card); r != QMX_OK) return r;
  return DriverResult(RAVO_RIO_SetClockDivider(set, divider, card));
}

// Without an open test: a closed card is reported by the driver (-14).
QMX_API QMX_RESULT QMX_EnableRIOSetControl(uint16_t set, uint16_t card) {
  if (!IsReady()) return NotReady();
  if (BadSet(set, card)) return QMX_BAD_ARGUMENT;
  return DriverResult(RAVO_RIO_EnableSetControl(set, card));
}

QMX_API QMX_RESULT QMX_DisableRIOSetControl(uint16_t set, uint16_t card) {
  if (const std::int32_t r = CheckCardCall(BadSet(set, card), card); r != QMX_OK) return r;
  return DriverResult(RAVO_RIO_DisableSetControl(set, card));
}

QMX_API QMX_RESULT QMX_EnableRIOSlaveControl(uint16_t set, uint16_t card) {
  if (const std::int32_t r = CheckCardCall(BadSet(set, card), card); r != QMX_OK) return r;
  return DriverResult(RAVO_RIO_EnableSlaveControl(set, 0, card));
}

QMX_API QMX_RESULT QMX_DisableRIOSlaveControl(uint16_t set, uint16_t card) {
  if (const std::int32_t r = CheckCardCall(BadSet(set, card), card); r != QMX_OK) return r;
  return DriverResult(RAVO_RIO_DisableSlaveControl(set, 0, card));
}

QMX_API QMX_RESULT QMX_GetRIOTransStatus(int16_t* status, uint16_t set, uint16_t card) {
  if (const std::int32_t r = CheckCardCall(BadSet(set, card), card); r != QMX_OK) return r;
  short read = 0;
  const int done = RAVO_RIO_GetTransStatus(set, &read, card);
  if (done && status) *status = read;
  return DriverResult(done);
}

QMX_API QMX_RESULT QMX_GetRIOMasterStatus(int16_t* status, uint16_t set, uint16_t card) {
  return LinkStatus(status, set, card, &RAVO_RIO_GetMasterStatus);
}

QMX_API QMX_RESULT QMX_GetRIOSlaveStatus(int16_t* status, uint16_t set, uint16_t card) {
  return LinkStatus(status, set, card, &RAVO_RIO_GetSlaveStatus);
}

QMX_API QMX_RESULT QMX_GetRIOInputValue(int16_t* value, uint16_t set, uint16_t word, uint16_t card) {
  if (const std::int32_t r = CheckCardCall(BadSet(set, card) || word > 3, card); r != QMX_OK) return r;
  short read = 0;
  const int done = RAVO_RIO_GetInputValue(set, 0, word, &read, card);
  if (done && value) *value = read;
  return DriverResult(done);
}

QMX_API QMX_RESULT QMX_SetRIOOutputValue(uint16_t value, uint16_t set, uint16_t word, uint16_t card) {
  if (const std::int32_t r = CheckCardCall(BadSet(set, card) || word > 3, card); r != QMX_OK) return r;
  return DriverResult(RAVO_RIO_SetOutputValue(set, 0, word, value, card));
}

QMX_API QMX_RESULT QMX_SetRIOTransError(uint16_t count, uint16_t set, uint16_t card) {
  if (const std::int32_t r = CheckCardCall(BadSet(set, card) || count > 16, card); r != QMX_OK) return r;
  return DriverResult(RAVO_RIO_SetTransError(set, count == 16 ? 15 : count, card));
}

QMX_API QMX_RESULT QMX_SetRIOTriggerType(uint16_t type, uint16_t set, uint16_t input, uint16_t card) {
  const bool bad = BadSet(set, card) || input > 3 || type > 2;
  if (const std::int32_t r = CheckCardCall(bad, card); r != QMX_OK) return r;
  return DriverResult(RAVO_RIO_SetIntType(set, 0, input, type, card));
}

QMX_API QMX_RESULT QMX_EnableRIOInputTrigger(uint16_t set, uint16_t input, uint16_t card) {
  if (const std::int32_t r = CheckCardCall(BadSet(set, card) || input > 3, card); r != QMX_OK) return r;
  return DriverResult(RAVO_RIO_EnableInputInt(set, 0, input, card));
}

QMX_API QMX_RESULT QMX_DisableRIOInputTrigger(uint16_t set, uint16_t input, uint16_t card) {
  if (const std::int32_t r = CheckCardCall(BadSet(set, card) || input > 3, card); r != QMX_OK) return r;
  return DriverResult(RAVO_RIO_DisableInputInt(set, 0, input, card));
}

QMX_API QMX_RESULT QMX_EnableRIOTransTrigger(uint16_t set, uint16_t card) {
  if (const std::int32_t r = CheckCardCall(BadSet(set, card), card); r != QMX_OK) return r;
  return DriverResult(RAVO_RIO_EnableTransInt(set, card));
}

QMX_API QMX_RESULT QMX_DisableRIOTransTrigger(uint16_t set, uint16_t card) {
  if (const std::int32_t r = CheckCardCall(BadSet(set, card), card); r != QMX_OK) return r;
  return DriverResult(RAVO_RIO_DisableTransInt(set, card));
}
