// Exports of homing.
#include "QMXLPCI_50.h"
#include "homing/homing_requests.h"
#include "motion_common/export_guard.h"

using namespace qmx::homing;

// The two arrays must keep the same X, Y, Z, U, V, W order, since speed and order of an axis are
// matched by index alone. Nothing is checked here; the values go to GoHome as given.
QMX_API QMX_RESULT QMX_GoHome(double speedX, double speedY, double speedZ, double speedU, double speedV, double speedW,
                              int32_t orderX, int32_t orderY, int32_t orderZ, int32_t orderU, int32_t orderV,
                              int32_t orderW, uint16_t card) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED, [&]() -> QMX_RESULT {
    const double speeds[6] = {speedX, speedY, speedZ, speedU, speedV, speedW};
    const std::int32_t orders[6] = {orderX, orderY, orderZ, orderU, orderV, orderW};
    return GoHome(speeds, orders, card);
  });
}

// As QMX_GoHome but without speeds, so the homing code has to get them from elsewhere.
QMX_API QMX_RESULT QMX_Home(int32_t orderX, int32_t orderY, int32_t orderZ, int32_t orderU, int32_t orderV,
                            int32_t orderW, uint16_t card) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED, [&]() -> QMX_RESULT {
    const std::int32_t orders[6] = {orderX, orderY, orderZ, orderU, orderV, orderW};
    return Home(orders, card);
  });
}

// Takes no card, although the calls that start homing do.
QMX_API QMX_RESULT QMX_AbortGoHome(void) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED, [&]() -> QMX_RESULT { return AbortGoHome(); });
}

QMX_API QMX_RESULT QMX_GetGoHomeStatus(void) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED, [&]() -> QMX_RESULT { return GoHomeStatus(); });
}

// Shares SetRampTimes with QMX_SetGoHomeDecTime; the flag false selects the acceleration times and
// true the deceleration times. Swapping the flags would exchange the two ramps without any error.
QMX_API QMX_RESULT QMX_SetGoHomeAccTime(double msX, double msY, double msZ, double msU, double msV, double msW) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED, [&]() -> QMX_RESULT {
    const double ms[6] = {msX, msY, msZ, msU, msV, msW};
    return SetRampTimes(ms, false);
  });
}

QMX_API QMX_RESULT QMX_SetGoHomeDecTime(double msX, double msY, double msZ, double msU, double msV, double msW) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED, [&]() -> QMX_RESULT {
    const double ms[6] = {msX, msY, msZ, msU, msV, msW};
    return SetRampTimes(ms, true);
  });
}

// The caller's pointers are passed on as they are, null ones included, in the same axis order as
// the setters. The flag has the same meaning as for SetRampTimes.
QMX_API QMX_RESULT QMX_GetGoHomeAccTime(double* msX, double* msY, double* msZ, double* msU, double* msV, double* msW) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED, [&]() -> QMX_RESULT {
    double* ms[6] = {msX, msY, msZ, msU, msV, msW};
    return GetRampTimes(ms, false);
  });
}

QMX_API QMX_RESULT QMX_GetGoHomeDecTime(double* msX, double* msY, double* msZ, double* msU, double* msV, double* msW) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED, [&]() -> QMX_RESULT {
    double* ms[6] = {msX, msY, msZ, msU, msV, msW};
    return GetRampTimes(ms, true);
  });
}

// Addresses the sensor by channel and card, not by group and axis.
QMX_API QMX_RESULT QMX_GetHomeSensorStatus(uint16_t* state, uint16_t channel, uint16_t card) {
  return motion_common::GuardExport<QMX_RESULT>(QMX_FAILED,
                                                [&]() -> QMX_RESULT { return HomeSensorStatus(state, channel, card); });
}
