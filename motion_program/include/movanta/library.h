/*
 * Turns one table of library functions into matching declarations, so the interface, its count and
 * its export names cannot drift apart. Each row is expanded here into a pure virtual method, a +1
 * and a quoted name; LoadedLibrary expands the same rows into overrides and its Slot enumerators.
 * Because each expansion keeps row order, a function's Slot value equals its index in
 * kLibraryFunctionNames: QMX_GetVersion is 0, QMX_CloseAllGroups is 1. A call enters through a
 * Library reference, reaches the override, which passes its Slot to Address, casts the result to
 * the function's own pointer type and calls it with the row's argument list.
 */
#pragma once
// The motion command library as the operator program uses it: the 44
// functions it calls, behind one interface. The program's own binding
// (LoadedLibrary) opens "libQMXLPCI_50.so" at run time; tests use a
// recording stand-in. Types and argument lists are the library's own.
#include <array>
#include <string_view>

#include "QMXLPCI_50.h"

// X(result, name, (parameters), (arguments)) for every function the program
// calls, in the order of the program's library table.
#define MOVANTA_LIBRARY_FUNCTIONS(X)                                                                       \
  X(QMX_RESULT, QMX_GetVersion, (char* buffer), (buffer))                                                  \
  X(QMX_RESULT, QMX_CloseAllGroups, (), ())                                                                \
  X(QMX_RESULT, QMX_CreateGroup,                                                                           \
    (int32_t chX, int32_t chY, int32_t chZ, int32_t chU, int32_t chV, int32_t chW, int32_t card),          \
    (chX, chY, chZ, chU, chV, chW, card))                                                                  \
  X(QMX_RESULT, QMX_SetSysMaxSpeed, (double speed), (speed))                                               \
  X(QMX_RESULT, QMX_SetMachParam, (const MACH_PARAM* record, uint16_t axis, uint16_t card),                \
    (record, axis, card))                                                                                  \
  X(QMX_RESULT, QMX_UpdateMachParam, (), ())                                                               \
  X(QMX_RESULT, QMX_InitSystem, (int32_t periodMs, CARD_CONFIG* cards, uint16_t count),                    \
    (periodMs, cards, count))                                                                              \
  X(QMX_RESULT, QMX_CloseSystem, (), ())                                                                   \
  X(QMX_RESULT, QMX_SetOverTravelCheck,                                                                    \
    (int32_t x, int32_t y, int32_t z, int32_t u, int32_t v, int32_t w, uint16_t group),                    \
    (x, y, z, u, v, w, group))                                                                             \
  X(QMX_RESULT, QMX_EnableLimitSwitchCheck, (int32_t mode), (mode))                                        \
  X(QMX_RESULT, QMX_SetUnit, (int32_t type, uint16_t group), (type, group))                                \
  X(QMX_RESULT, QMX_SetIncrease, (uint16_t group), (group))                                                \
  X(QMX_RESULT, QMX_SetAbsolute, (uint16_t group), (group))                                                \
  X(QMX_RESULT, QMX_SetAccType, (int8_t type, uint16_t group), (type, group))                              \
  X(QMX_RESULT, QMX_SetDecType, (int8_t type, uint16_t group), (type, group))                              \
  X(QMX_RESULT, QMX_SetAccStep, (int32_t steps, uint16_t group), (steps, group))                           \
  X(QMX_RESULT, QMX_SetDecStep, (int32_t steps, uint16_t group), (steps, group))                           \
  X(double, QMX_SetFeedSpeed, (double speed, uint16_t group), (speed, group))                              \
  X(QMX_RESULT, QMX_Line,                                                                                  \
    (double x, double y, double z, double u, double v, double w, uint16_t group, uint32_t mask),           \
    (x, y, z, u, v, w, group, mask))                                                                       \
  X(QMX_RESULT, QMX_CircleXY, (double centreX, double centreY, int32_t direction, uint16_t group),         \
    (centreX, centreY, direction, group))                                                                  \
  X(QMX_RESULT, QMX_ArcXY, (double viaX, double viaY, double endX, double endY, uint16_t group),           \
    (viaX, viaY, endX, endY, group))                                                                       \
  X(QMX_RESULT, QMX_DelayMotion, (uint32_t ms, uint16_t group), (ms, group))                               \
  X(QMX_RESULT, QMX_GetCurPos,                                                                             \
    (double* x, double* y, double* z, double* u, double* v, double* w, uint16_t group),                    \
    (x, y, z, u, v, w, group))                                                                             \
  X(QMX_RESULT, QMX_GetCurCommand, (CUR_COMMAND* info, uint16_t group), (info, group))                     \
  X(QMX_RESULT, QMX_GetMotionStatus, (uint16_t group), (group))                                            \
  X(QMX_RESULT, QMX_GetErrorCode, (uint16_t group), (group))                                               \
  X(QMX_RESULT, QMX_ResetCommandIndex, (uint16_t group), (group))                                          \
  X(QMX_RESULT, QMX_ResetMotion, (), ())                                                                   \
  X(QMX_RESULT, QMX_HoldMotion, (uint16_t group), (group))                                                 \
  X(QMX_RESULT, QMX_ContiMotion, (uint16_t group), (group))                                                \
  X(QMX_RESULT, QMX_AbortMotionEx, (double stopMs, uint16_t group), (stopMs, group))                       \
  X(QMX_RESULT, QMX_JogSpace, (double distance, double ratio, int8_t axis, uint16_t group),                \
    (distance, ratio, axis, group))                                                                        \
  X(QMX_RESULT, QMX_JogConti, (int32_t direction, double ratio, int8_t axis, uint16_t group),              \
    (direction, ratio, axis, group))                                                                       \
  X(QMX_RESULT, QMX_GoHome,                                                                                \
    (double speedX, double speedY, double speedZ, double speedU, double speedV, double speedW,             \
     int32_t orderX, int32_t orderY, int32_t orderZ, int32_t orderU, int32_t orderV, int32_t orderW,       \
     uint16_t card),                                                                                       \
    (speedX, speedY, speedZ, speedU, speedV, speedW, orderX, orderY, orderZ, orderU, orderV, orderW, card)) \
  X(QMX_RESULT, QMX_GetGoHomeStatus, (), ())                                                               \
  X(QMX_RESULT, QMX_AbortGoHome, (), ())                                                                   \
  X(QMX_RESULT, QMX_GetHomeSensorStatus, (uint16_t* state, uint16_t channel, uint16_t card),               \
    (state, channel, card))                                                                                \
  X(QMX_RESULT, QMX_GetLimitSwitchStatus, (uint16_t* state, uint16_t which, uint16_t axis, uint16_t card), \
    (state, which, axis, card))                                                                            \
  X(QMX_RESULT, QMX_GetEmgcStopStatus, (uint16_t* state, uint16_t card), (state, card))                    \
  X(QMX_RESULT, QMX_GetENCValue, (int32_t* value, uint16_t channel, uint16_t card), (value, channel, card)) \
  X(QMX_RESULT, QMX_SetServoOn, (uint16_t axis, uint16_t card), (axis, card))                              \
  X(QMX_RESULT, QMX_SetServoOff, (uint16_t axis, uint16_t card), (axis, card))                             \
  X(QMX_RESULT, QMX_EnablePosReady, (uint16_t card), (card))                                               \
  X(QMX_RESULT, QMX_DisablePosReady, (uint16_t card), (card))

namespace movanta {

// Holds no state and adds no checks: each method carries the exact name, parameters and result of
// the C function it stands for. Since the names coincide, an implementation that needs the C
// function's type must write ::name, as LoadedLibrary does in decltype(&::name); the bare name
// would find the member instead. Results come back raw, and QMX_SetFeedSpeed is the one row that
// returns a double, so its result cannot be handled as a QMX_RESULT. Program keeps only a
// reference to this interface, so the implementation must outlive it.
class Library {
 public:
  // Virtual so that deleting an implementation through a Library pointer also runs the derived
  // destructor and frees its members, such as LoadedLibrary's file name and failure handler.
  virtual ~Library() = default;
// The parameter list arrives with its own parentheses, which keep its commas inside one macro
// argument and let it follow the name directly. The row for QMX_SetIncrease thus becomes virtual
// QMX_RESULT QMX_SetIncrease(uint16_t group) = 0; and the arguments column is dropped. The
// semicolon belongs in the macro because the rows have no separator between them.
#define MOVANTA_DECLARE(result, name, parameters, arguments) virtual result name parameters = 0;
  // A new row adds a pure virtual here, so a handwritten implementation stays abstract until it
  // overrides that function, while LoadedLibrary picks it up from the table. Adding, removing or
  // moving a row can also change the virtual table layout, so code built against the old order
  // must be rebuilt.
  MOVANTA_LIBRARY_FUNCTIONS(MOVANTA_DECLARE)
#undef MOVANTA_DECLARE
};

// Each row contributes one +1 and ignores its columns, so three rows would give 0 +1 +1 +1, which
// is 3. The leading 0 keeps the expression valid even for an empty table.
#define MOVANTA_COUNT(result, name, parameters, arguments) +1
// Must be a compile-time constant because it sizes both the name array below and LoadedLibrary's
// address array. With the present rows it is 44, so valid indices run from 0 to 43, the last being
// QMX_DisablePosReady. Deriving it matters: a handwritten number that was too large would compile
// and leave empty names at the end, and one that was too small would fail to compile.
inline constexpr std::size_t kLibraryFunctionCount = 0 MOVANTA_LIBRARY_FUNCTIONS(MOVANTA_COUNT);
#undef MOVANTA_COUNT

// The export names, in table order.
inline constexpr std::array<std::string_view, kLibraryFunctionCount> kLibraryFunctionNames = {
#define MOVANTA_NAME(result, name, parameters, arguments) #name,
    MOVANTA_LIBRARY_FUNCTIONS(MOVANTA_NAME)
#undef MOVANTA_NAME
};

}  // namespace movanta
