/*
 * QMXLPCI_50: motion command library for Marvek PCI motion cards.
 *
 * The exported interface and the records it exchanges with its callers.
 * Every record is little-endian with natural alignment; the layouts are part
 * of the interface and are fixed by the static assertions at the end.
 * Usable from C and C++.
 *
 * Threads
 * -------
 * The real-time cycle (planning, interpolation, pulse output, homing) runs on
 * the interrupt thread of the card at position 0 of the card list given to
 * QMX_InitSystem. The interrupt threads of the other cards run only the user
 * routines of their position.
 *
 * Caller threads: every export may be called from any thread. Commands, status
 * queries, settings and card I/O may come from several threads at once; the
 * cycle takes what they raise between two cycles. The exports that open,
 * close or rebuild the system (QMX_InitSystem, QMX_CloseSystem,
 * QMX_CreateGroup, QMX_CloseAllGroups, QMX_SetMachParam with
 * QMX_UpdateMachParam, QMX_EnableSimulation, QMX_DisableSimulation) are
 * called from one thread while no other thread calls into the library.
 *
 * Waits: an export that needs the cycle (position definitions, the pulse jog,
 * error clears, gain and pulse-limit settings) waits for it in 1 ms polls, at
 * most 2000 / period polls (400 at a 5 ms period). Position changes and the
 * gain and pulse-limit settings are numbered requests, one at a time: the
 * export returns once the cycle has applied that very request. One the cycle
 * has not taken by the last poll is withdrawn and the export returns -3
 * (QMX_TIMEOUT) with nothing changed, then or later; when the system closes
 * meanwhile it is withdrawn at the next poll and the export returns -1
 * (QMX_NOT_READY). No wait is unbounded.
 * QMX_TimeDelay sleeps on whatever thread calls it.
 * A change of positions outside a queued command (QMX_DefineOrigin,
 * QMX_DefinePosHere, QMX_JogPulse) is always applied by the cycle itself.
 *
 * Readers: QMX_GetCurRefPos and QMX_GetCurCommand give every axis as one cycle
 * left it. QMX_GetPulsePos and QMX_GetCurPos read the card's counters channel
 * by channel while pulses are on their way to the card, otherwise the same
 * published cycle.
 *
 * User routines: the routine of QMX_SetCycleInterruptRoutine and the routines
 * of card-list position 0 run on the cycle's thread, inside the cycle; those
 * of other positions on their card's interrupt thread. A routine may call the
 * command, status, settings and card I/O exports. A wait called from the
 * cycle's thread does not sleep: it runs the cycle's service step itself, and
 * a position change is applied at once. A routine must not open or close the
 * system or switch simulation mode, and should return within a fraction of
 * the period: the cycle waits for it.
 *
 * Simulation mode: there is no interrupt thread; the cycle runs on the
 * caller's thread inside the library's waits and QMX_SimulationRoutine, one
 * thread at a time.
 *
 * One library a process
 * ---------------------
 * This library and its older build Pelmor (Pelmor.h, libPelmor.so) export
 * the same QMX_* names, several with other arguments (QMX_Line takes an axis
 * mask here and none there). They are alternatives: a process links one of
 * them. Linked together, every shared name goes, without a word, to
 * whichever the loader found first. A process that needs both loads each
 * privately with dlopen (RTLD_LOCAL) and calls each through the addresses
 * dlsym gives for its own handle. The pkg-config files QMXLPCI_50 and
 * Pelmor say so (Conflicts:), and a unit compiled with both packages'
 * flags or including both headers stops at the check below.
 *
 * What a new caller trips over
 * ----------------------------
 * - Groups are made before the system opens: QMX_CreateGroup,
 *   QMX_CloseGroup, QMX_CloseAllGroups and QMX_SetGroupConfig return -14
 *   (QMX_FAILED) from QMX_InitSystem until QMX_CloseSystem.
 * - The simulated card (MARVEK_BACKEND=sim) is the four-axis model unless
 *   the file MARVEK_SIM_CONFIG names says otherwise ("model = 6000" in its
 *   [card 0] section): open it with a QMX_CARD_PCI_4 entry in
 *   QMX_InitSystem's card list. QMX_InitPCI and a QMX_CARD_PCI_6 entry give
 *   -14 on the four-axis card, and the library prints that no card was found.
 */
#ifndef QMXLPCI_50_H
#define QMXLPCI_50_H

/* The other build's header, or both packages' compiler flags (the
   pkg-config files define <NAME>_PACKAGE): the two may not meet. */
#if defined(PELMOR_H) || (defined(QMXLPCI_50_PACKAGE) && defined(PELMOR_PACKAGE))
#error "QMXLPCI_50 conflicts with Pelmor: a process uses one motion library, or loads each privately with dlopen"
#endif

#include <stddef.h>
#include <stdint.h>

#include "motion_common/motion_records.h"

#ifdef __cplusplus
#define QMX_EXTERN_C extern "C"
#else
#define QMX_EXTERN_C
#endif
#define QMX_API QMX_EXTERN_C __attribute__((visibility("default")))

/* ---- QMX_RESULT: 0 or more on success, a negative code on failure ------ */
typedef int32_t QMX_RESULT;
#define QMX_OK 0
#define QMX_NOT_READY (-1)          /* library not ready (with the 0xF101 stamp), or card not open */
#define QMX_QUEUE_FULL (-2)
#define QMX_TIMEOUT (-3)
#define QMX_NOT_STOPPED (-4)
#define QMX_BAD_ARGUMENT (-5)
#define QMX_NO_GROUP (-6)           /* group not defined or axis not mapped */
#define QMX_BAD_SPEED (-7)
#define QMX_CLOSED_LOOP_DAC (-9)
#define QMX_NOT_HOMING (-10)
#define QMX_CANNOT_HOLD (-11)
#define QMX_NOT_HELD (-12)
#define QMX_FAILED (-14)
#define QMX_RESYNC_PENDING (-15)
#define QMX_NO_FREE_GROUP (-16)

/* ---- QMX_GROUP_ERROR: the per-group error code, 0 = none ---------------- */
typedef uint16_t QMX_GROUP_ERROR;
#define QMX_ERROR_NOT_INITIALISED 0xF101
#define QMX_ERROR_PULSE_SPEED 0xF203
#define QMX_ERROR_PULSE_ACC 0xF204
#define QMX_ERROR_OVER_TRAVEL_X 0xF301 /* .. 0xF306 for W */
#define QMX_ERROR_ARC_GEOMETRY 0xF401
#define QMX_ERROR_IN_POSITION_TIMEOUT 0xF501
#define QMX_ERROR_LIMIT_SWITCH_X 0xF701 /* .. 0xF706 for W */
#define QMX_ERROR_TRACKING_X 0xF801     /* .. 0xF806 for W */

/* ---- QMX_MOTION_STATUS ------------------------------------------------- */
#define QMX_MOVING 0
#define QMX_STOPPED 1
#define QMX_HELD 2
#define QMX_DWELLING 3

/* ---- card types of CARD_CONFIG ----------------------------------------- */
#define QMX_CARD_ISA_4 0
#define QMX_CARD_ISA_6 1
#define QMX_CARD_PCI_4 2
#define QMX_CARD_PCI_6 3

/* ---- command codes of IPO_COMMAND -------------------------------------- */
#define QMX_CMD_JOG 0x1001
#define QMX_CMD_PTP 0x1002
#define QMX_CMD_LINE 0x1003
#define QMX_CMD_ARC 0x1004
#define QMX_CMD_HELIX 0x1005
#define QMX_CMD_DWELL 0x1006
#define QMX_CMD_BLEND_ON 0x1007
#define QMX_CMD_BLEND_OFF 0x1008
#define QMX_CMD_INPOS_ON 0x1009
#define QMX_CMD_INPOS_OFF 0x100A

/* plane codes of arcs, circles and helices */
#define QMX_PLANE_XY 0x3000
#define QMX_PLANE_ZX 0x3001
#define QMX_PLANE_YZ 0x3002
#define QMX_PLANE_SPACE 0x3003

/* ---- records ----------------------------------------------------------- */

typedef struct IPO_COMMAND {
  uint16_t code;
  uint8_t accShape[6];
  uint8_t decShape[6];
  uint16_t reserved0;
  int32_t accSteps[6];
  int32_t decSteps[6];
  double speed; /* path speed; ratio in percent for jog and point-to-point; dwell: ms left */
  int32_t index;
  int32_t normalSign[3];
  int32_t relative;
  int32_t reserved1;
  double target[6];
  double centre[3];
  union {
    double via[3];
    struct {
      int32_t helixDirection;
      uint16_t helixPlane;
      uint16_t helixReserved;
      double helixPitch;
    };
  };
  int32_t direction;
  uint16_t plane;
  uint16_t reserved2;
} IPO_COMMAND;

/* User routine of the cycle and of card modules. */
typedef void (*QMX_ROUTINE)(void);

/* ---- exports ----------------------------------------------------------- */

/* system and groups */
QMX_API QMX_RESULT QMX_InitSystem(int32_t periodMs, CARD_CONFIG* cards, uint16_t count);
QMX_API QMX_RESULT QMX_InitPCI(int32_t periodMs);
QMX_API QMX_RESULT QMX_CloseSystem(void);
QMX_API QMX_RESULT QMX_CreateGroup(int32_t chX, int32_t chY, int32_t chZ, int32_t chU, int32_t chV,
                                   int32_t chW, int32_t card);
QMX_API QMX_RESULT QMX_CloseGroup(uint16_t group);
QMX_API QMX_RESULT QMX_CloseAllGroups(void);
QMX_API QMX_RESULT QMX_SetGroupConfig(GROUP_CONFIG* table);
QMX_API QMX_RESULT QMX_GetVersion(char* buffer);

/* queues and raw command access */
QMX_API QMX_RESULT QMX_GetCommandCount(int32_t* count, uint16_t group);
QMX_API QMX_RESULT QMX_ResetCommandIndex(uint16_t group);
QMX_API int32_t QMX_EnqueueIPOCommand(int32_t group, IPO_COMMAND* record);
QMX_API int32_t QMX_CheckIPOStatus(int32_t group, uint32_t mask);

/* pulse output */
QMX_API int32_t QMX_SetMaxPulseStockNum(int32_t value);

/* current command */
QMX_API QMX_RESULT QMX_GetCurCommand(CUR_COMMAND* info, uint16_t group);

/* in-position and tracking */
QMX_API QMX_RESULT QMX_EnableTrackError(uint16_t group, int32_t axisMask);
QMX_API QMX_RESULT QMX_DisableTrackError(uint16_t group);
QMX_API QMX_RESULT QMX_SetTrackErrorLimit(double limit, uint8_t axis, uint16_t group);
QMX_API QMX_RESULT QMX_GetTrackErrorLimit(double* limit, uint8_t axis, uint16_t group);
QMX_API QMX_RESULT QMX_SetInPosMode(uint16_t mode, uint16_t group);
QMX_API QMX_RESULT QMX_SetInPosMaxCheckTime(uint16_t ms, uint16_t group);
QMX_API QMX_RESULT QMX_SetInPosCheckTime(uint16_t ms, uint16_t group);
QMX_API QMX_RESULT QMX_SetInPosSettleTime(uint16_t ms, uint16_t group);
QMX_API QMX_RESULT QMX_EnableInPos(uint16_t group);
QMX_API QMX_RESULT QMX_DisableInPos(uint16_t group);
QMX_API QMX_RESULT QMX_SetInPosToleranceEx(double x, double y, double z, double u, double v, double w,
                                           uint16_t group);
QMX_API QMX_RESULT QMX_GetInPosToleranceEx(double* x, double* y, double* z, double* u, double* v,
                                           double* w, uint16_t group);
QMX_API QMX_RESULT QMX_SetInPosTolerance(uint16_t x, uint16_t y, uint16_t z, uint16_t u, uint16_t v,
                                         uint16_t w, uint16_t group);
QMX_API QMX_RESULT QMX_GetInPosTolerance(uint16_t* x, uint16_t* y, uint16_t* z, uint16_t* u,
                                         uint16_t* v, uint16_t* w, uint16_t group);
QMX_API QMX_RESULT QMX_GetInPosStatus(uint8_t* x, uint8_t* y, uint8_t* z, uint8_t* u, uint8_t* v,
                                      uint8_t* w, uint16_t group);

/* pitch compensation */
QMX_API QMX_RESULT QMX_SetCompParam(COMP_PARAM* table, uint16_t channel, uint16_t card);
QMX_API QMX_RESULT QMX_UpdateCompParam(void);

/* simulation: drive the library cycle by cycle without a card */
QMX_API void QMX_EnableSimulation(void);
QMX_API void QMX_DisableSimulation(void);
QMX_API void QMX_SimulationRoutine(void);

/* User routine of a card module's interrupt: receives the module's flags
 * (one byte, 0 or 1, each), valid only during the call. */
typedef void (*QMX_ISR_ROUTINE)(char* flags);

/* axis records (callable before QMX_InitSystem), units, coordinates, positions */
QMX_API QMX_RESULT QMX_SetMacParam(const MAC_PARAM* record, uint16_t axis, uint16_t card);
QMX_API QMX_RESULT QMX_GetMacParam(MAC_PARAM* record, uint16_t axis, uint16_t card);
QMX_API QMX_RESULT QMX_SetEncoderConfig(ENCODER_CONFIG* record, uint16_t axis, uint16_t card);
QMX_API QMX_RESULT QMX_SetHomeConfig(const HOME_PARAM* record, uint16_t axis, uint16_t card);
QMX_API QMX_RESULT QMX_SetMachParam(const MACH_PARAM* record, uint16_t axis, uint16_t card);
QMX_API QMX_RESULT QMX_GetMachParam(MACH_PARAM* record, uint16_t axis, uint16_t card);
QMX_API QMX_RESULT QMX_UpdateMachParam(void);
QMX_API QMX_RESULT QMX_UpdateParam(void);
QMX_API QMX_RESULT QMX_SetUnit(int32_t type, uint16_t group);
QMX_API QMX_RESULT QMX_GetUnit(uint16_t group);
QMX_API QMX_RESULT QMX_SetAbsolute(uint16_t group);
QMX_API QMX_RESULT QMX_SetIncrease(uint16_t group);
QMX_API QMX_RESULT QMX_GetCoordType(uint16_t group);
QMX_API QMX_RESULT QMX_GetCurRefPos(double* x, double* y, double* z, double* u, double* v, double* w,
                                    uint16_t group);
QMX_API QMX_RESULT QMX_GetPulsePos(int32_t* x, int32_t* y, int32_t* z, int32_t* u, int32_t* v, int32_t* w,
                                   uint16_t group);
QMX_API QMX_RESULT QMX_DefineOrigin(uint16_t axis, uint16_t group);
QMX_API QMX_RESULT QMX_DefinePosHere(uint16_t group, uint32_t axisMask);

/* speeds and profiles; the functions returning double return codes as -1.0, -5.0, -6.0 */
QMX_API QMX_RESULT QMX_SetSysMaxSpeed(double speed);
QMX_API double QMX_GetSysMaxSpeed(void);
QMX_API QMX_RESULT QMX_SetMaxPulseSpeed(int32_t x, int32_t y, int32_t z, int32_t u, int32_t v, int32_t w,
                                        uint16_t card);
QMX_API QMX_RESULT QMX_GetMaxPulseSpeed(int32_t* x, int32_t* y, int32_t* z, int32_t* u, int32_t* v, int32_t* w,
                                        uint16_t card);
QMX_API QMX_RESULT QMX_SetMaxPulseAcc(int32_t x, int32_t y, int32_t z, int32_t u, int32_t v, int32_t w,
                                      uint16_t card);
QMX_API QMX_RESULT QMX_GetMaxPulseAcc(int32_t* x, int32_t* y, int32_t* z, int32_t* u, int32_t* v, int32_t* w,
                                      uint16_t card);
QMX_API QMX_RESULT QMX_SetAccType(int8_t type, uint16_t group); /* 'S' / 's' S-curve, 'T' / 't' trapezoid */
QMX_API QMX_RESULT QMX_GetAccType(uint16_t group);               /* 1 S-curve, 0 trapezoid */
QMX_API QMX_RESULT QMX_SetDecType(int8_t type, uint16_t group);
QMX_API QMX_RESULT QMX_GetDecType(uint16_t group);
QMX_API QMX_RESULT QMX_SetAccStep(int32_t steps, uint16_t group);
QMX_API QMX_RESULT QMX_GetAccStep(uint16_t group);
QMX_API QMX_RESULT QMX_SetDecStep(int32_t steps, uint16_t group);
QMX_API QMX_RESULT QMX_GetDecStep(uint16_t group);
QMX_API QMX_RESULT QMX_SetAccTime(double ms, uint16_t group);
QMX_API double QMX_GetAccTime(uint16_t group);
QMX_API QMX_RESULT QMX_SetDecTime(double ms, uint16_t group);
QMX_API double QMX_GetDecTime(uint16_t group);
QMX_API double QMX_SetFeedSpeed(double speed, uint16_t group);
QMX_API double QMX_GetFeedSpeed(uint16_t group);
QMX_API double QMX_GetCurFeedSpeed(uint16_t group);
QMX_API QMX_RESULT QMX_GetSpeed(double* x, double* y, double* z, double* u, double* v, double* w, uint16_t group);
QMX_API QMX_RESULT QMX_SetPtPAccType(int8_t x, int8_t y, int8_t z, int8_t u, int8_t v, int8_t w, uint16_t group);
QMX_API QMX_RESULT QMX_GetPtPAccType(int8_t* x, int8_t* y, int8_t* z, int8_t* u, int8_t* v, int8_t* w,
                                     uint16_t group);
QMX_API QMX_RESULT QMX_SetPtPDecType(int8_t x, int8_t y, int8_t z, int8_t u, int8_t v, int8_t w, uint16_t group);
QMX_API QMX_RESULT QMX_GetPtPDecType(int8_t* x, int8_t* y, int8_t* z, int8_t* u, int8_t* v, int8_t* w,
                                     uint16_t group);
QMX_API QMX_RESULT QMX_SetPtPAccStep(int32_t x, int32_t y, int32_t z, int32_t u, int32_t v, int32_t w,
                                     uint16_t group);
QMX_API QMX_RESULT QMX_GetPtPAccStep(int32_t* x, int32_t* y, int32_t* z, int32_t* u, int32_t* v, int32_t* w,
                                     uint16_t group);
QMX_API QMX_RESULT QMX_SetPtPDecStep(int32_t x, int32_t y, int32_t z, int32_t u, int32_t v, int32_t w,
                                     uint16_t group);
QMX_API QMX_RESULT QMX_GetPtPDecStep(int32_t* x, int32_t* y, int32_t* z, int32_t* u, int32_t* v, int32_t* w,
                                     uint16_t group);
QMX_API QMX_RESULT QMX_SetPtPAccTime(double x, double y, double z, double u, double v, double w, uint16_t group);
QMX_API QMX_RESULT QMX_SetPtPDecTime(double x, double y, double z, double u, double v, double w, uint16_t group);
QMX_API QMX_RESULT QMX_GetPtPAccTime(double* x, double* y, double* z, double* u, double* v, double* w,
                                     uint16_t group);
QMX_API QMX_RESULT QMX_GetPtPDecTime(double* x, double* y, double* z, double* u, double* v, double* w,
                                     uint16_t group);
QMX_API double QMX_SetPtPSpeed(double ratio, uint16_t group);
QMX_API double QMX_GetPtPSpeed(uint16_t group);
QMX_API QMX_RESULT QMX_SetPGain(uint16_t x, uint16_t y, uint16_t z, uint16_t u, uint16_t v, uint16_t w,
                                uint16_t card);
QMX_API QMX_RESULT QMX_GetPGain(uint16_t* x, uint16_t* y, uint16_t* z, uint16_t* u, uint16_t* v, uint16_t* w,
                                uint16_t card);

/* motion commands: each returns the command index (0-29999) or a code;
 * the masks have bit 0 = X .. bit 5 = W */
QMX_API QMX_RESULT QMX_Line(double x, double y, double z, double u, double v, double w, uint16_t group,
                            uint32_t mask);
QMX_API QMX_RESULT QMX_LineX(double value, uint16_t group);
QMX_API QMX_RESULT QMX_LineY(double value, uint16_t group);
QMX_API QMX_RESULT QMX_LineZ(double value, uint16_t group);
QMX_API QMX_RESULT QMX_LineU(double value, uint16_t group);
QMX_API QMX_RESULT QMX_LineV(double value, uint16_t group);
QMX_API QMX_RESULT QMX_LineW(double value, uint16_t group);
QMX_API QMX_RESULT QMX_LineUVW(double u, double v, double w, uint16_t group);
QMX_API QMX_RESULT QMX_PtP(double x, double y, double z, double u, double v, double w, uint16_t group,
                           uint32_t mask);
QMX_API QMX_RESULT QMX_PtPX(double value, uint16_t group);
QMX_API QMX_RESULT QMX_PtPY(double value, uint16_t group);
QMX_API QMX_RESULT QMX_PtPZ(double value, uint16_t group);
QMX_API QMX_RESULT QMX_PtPU(double value, uint16_t group);
QMX_API QMX_RESULT QMX_PtPV(double value, uint16_t group);
QMX_API QMX_RESULT QMX_PtPW(double value, uint16_t group);
QMX_API QMX_RESULT QMX_ArcXYUVW(double viaX, double viaY, double endX, double endY, double u, double v, double w,
                                uint16_t group);
QMX_API QMX_RESULT QMX_ArcYZUVW(double viaY, double viaZ, double endY, double endZ, double u, double v, double w,
                                uint16_t group);
QMX_API QMX_RESULT QMX_ArcZXUVW(double viaZ, double viaX, double endZ, double endX, double u, double v, double w,
                                uint16_t group);
QMX_API QMX_RESULT QMX_ArcXYZUVW(double viaX, double viaY, double viaZ, double endX, double endY, double endZ,
                                 double u, double v, double w, uint16_t group);
QMX_API QMX_RESULT QMX_ArcXY(double viaX, double viaY, double endX, double endY, uint16_t group);
QMX_API QMX_RESULT QMX_ArcYZ(double viaY, double viaZ, double endY, double endZ, uint16_t group);
QMX_API QMX_RESULT QMX_ArcZX(double viaZ, double viaX, double endZ, double endX, uint16_t group);
QMX_API QMX_RESULT QMX_ArcXYZ(double viaX, double viaY, double viaZ, double endX, double endY, double endZ,
                              uint16_t group);
QMX_API QMX_RESULT QMX_ArcThetaXY(double centreX, double centreY, double angle, uint16_t group);
QMX_API QMX_RESULT QMX_ArcThetaYZ(double centreY, double centreZ, double angle, uint16_t group);
QMX_API QMX_RESULT QMX_ArcThetaZX(double centreZ, double centreX, double angle, uint16_t group);
QMX_API QMX_RESULT QMX_CircleXYUVW(double centreX, double centreY, double u, double v, double w, int8_t direction,
                                   uint16_t group);
QMX_API QMX_RESULT QMX_CircleYZUVW(double centreY, double centreZ, double u, double v, double w, int8_t direction,
                                   uint16_t group);
QMX_API QMX_RESULT QMX_CircleZXUVW(double centreZ, double centreX, double u, double v, double w, int8_t direction,
                                   uint16_t group);
QMX_API QMX_RESULT QMX_CircleXY(double centreX, double centreY, int32_t direction, uint16_t group);
QMX_API QMX_RESULT QMX_CircleYZ(double centreY, double centreZ, int32_t direction, uint16_t group);
QMX_API QMX_RESULT QMX_CircleZX(double centreZ, double centreX, int32_t direction, uint16_t group);
QMX_API QMX_RESULT QMX_HelicaXY_Z(double centreX, double centreY, double endZ, double pitch, int8_t direction,
                                  uint16_t group);
QMX_API QMX_RESULT QMX_HelicaYZ_X(double centreY, double centreZ, double endX, double pitch, int8_t direction,
                                  uint16_t group);
QMX_API QMX_RESULT QMX_HelicaZX_Y(double centreZ, double centreX, double endY, double pitch, int8_t direction,
                                  uint16_t group);
QMX_API QMX_RESULT QMX_HelicaXY_Z_UVW(double centreX, double centreY, double endZ, double u, double v, double w,
                                      double pitch, int8_t direction, uint16_t group);
QMX_API QMX_RESULT QMX_HelicaYZ_X_UVW(double centreY, double centreZ, double endX, double u, double v, double w,
                                      double pitch, int8_t direction, uint16_t group);
QMX_API QMX_RESULT QMX_HelicaZX_Y_UVW(double centreZ, double centreX, double endY, double u, double v, double w,
                                      double pitch, int8_t direction, uint16_t group);
QMX_API QMX_RESULT QMX_JogSpace(double distance, double ratio, int8_t axis, uint16_t group);
QMX_API QMX_RESULT QMX_JogConti(int32_t direction, double ratio, int8_t axis, uint16_t group);
QMX_API QMX_RESULT QMX_JogPulse(int32_t pulses, int8_t axis, uint16_t group); /* 0, not an index */
QMX_API QMX_RESULT QMX_DelayMotion(uint32_t ms, uint16_t group);

/* motion control and status */
QMX_API QMX_RESULT QMX_HoldMotion(uint16_t group);
QMX_API QMX_RESULT QMX_ContiMotion(uint16_t group);
QMX_API QMX_RESULT QMX_AbortMotion(uint16_t group);
QMX_API QMX_RESULT QMX_AbortMotionEx(double stopMs, uint16_t group);
QMX_API QMX_RESULT QMX_ResetMotion(void);
QMX_API QMX_RESULT QMX_GetMotionStatus(uint16_t group); /* QMX_MOVING .. QMX_DWELLING */
QMX_API QMX_RESULT QMX_CheckDelay(uint16_t group);
QMX_API QMX_RESULT QMX_GetErrorCode(uint16_t group); /* a QMX_GROUP_ERROR */
QMX_API QMX_RESULT QMX_ClearError(uint16_t group);
QMX_API QMX_RESULT QMX_GetCurPos(double* x, double* y, double* z, double* u, double* v, double* w, uint16_t group);
QMX_API double QMX_GetTargetPos(int32_t group, int32_t axis);
QMX_API QMX_RESULT QMX_SetCmdQueueSize(int32_t size, uint16_t group);
QMX_API QMX_RESULT QMX_GetCmdQueueSize(uint16_t group);
QMX_API QMX_RESULT QMX_EnableDryRun(void);
QMX_API QMX_RESULT QMX_DisableDryRun(void);
QMX_API QMX_RESULT QMX_CheckDryRun(void); /* 0 while on, 1 while off */
QMX_API void QMX_TimeDelay(int32_t ms);
QMX_API QMX_ROUTINE QMX_SetCycleInterruptRoutine(QMX_ROUTINE routine); /* returns the previous one */
QMX_API QMX_RESULT QMX_GetCurPulseStockCount(uint16_t* count, uint16_t axis, uint16_t card);

/* blending and speed override; the override functions return their codes as -1.0, -3.0, -5.0, -6.0 */
QMX_API QMX_RESULT QMX_EnableBlend(uint16_t group);
QMX_API QMX_RESULT QMX_DisableBlend(uint16_t group);
QMX_API QMX_RESULT QMX_CheckBlend(uint16_t group); /* 0 while on, 1 while off */
QMX_API double QMX_OverrideSpeed(double percent, uint16_t group);
QMX_API double QMX_GetOverrideRate(uint16_t group);
QMX_API double QMX_OverridePtPSpeed(double percent, uint16_t group);
QMX_API double QMX_GetPtPOverrideRate(uint16_t group);
QMX_API double QMX_SetOverSpeed(double percent, uint16_t group);
QMX_API double QMX_GetOverSpeed(uint16_t group);
QMX_API double QMX_SetPtPOverSpeed(double percent, uint16_t group);
QMX_API double QMX_GetPtPOverSpeed(uint16_t group);

/* axis signals and limit checks */
QMX_API QMX_RESULT QMX_SetServoOn(uint16_t axis, uint16_t card);
QMX_API QMX_RESULT QMX_SetServoOff(uint16_t axis, uint16_t card);
QMX_API QMX_RESULT QMX_EnablePosReady(uint16_t card);
QMX_API QMX_RESULT QMX_DisablePosReady(uint16_t card);
QMX_API QMX_RESULT QMX_GetEmgcStopStatus(uint16_t* state, uint16_t card);
QMX_API QMX_RESULT QMX_SetLIOTriggerType(int16_t type, uint16_t input, uint16_t card);
QMX_API QMX_RESULT QMX_EnableLIOTrigger(uint16_t input, uint16_t card);
QMX_API QMX_RESULT QMX_DisableLIOTrigger(uint16_t input, uint16_t card);
QMX_API QMX_RESULT QMX_EnableLimitSwitchCheck(int32_t mode);
QMX_API QMX_RESULT QMX_DisableLimitSwitchCheck(void);
QMX_API QMX_RESULT QMX_GetLimitSwitchStatus(uint16_t* state, uint16_t which, uint16_t axis, uint16_t card);
QMX_API QMX_RESULT QMX_SetOverTravelCheck(int32_t x, int32_t y, int32_t z, int32_t u, int32_t v, int32_t w,
                                          uint16_t group);
QMX_API QMX_RESULT QMX_GetOverTravelCheck(int32_t* x, int32_t* y, int32_t* z, int32_t* u, int32_t* v, int32_t* w,
                                          uint16_t group);

/* user routines of card module interrupts, by position in the card list of QMX_InitSystem */
QMX_API QMX_RESULT QMX_SetENCRoutine(QMX_ISR_ROUTINE routine, uint16_t which, uint16_t position);
QMX_API QMX_RESULT QMX_SetENCRoutineEx(QMX_ISR_ROUTINE routine, uint16_t position);
QMX_API QMX_RESULT QMX_SetADCRoutine(QMX_ISR_ROUTINE routine, uint16_t position);
QMX_API QMX_RESULT QMX_SetPCLRoutine(QMX_ISR_ROUTINE routine, uint16_t position);
QMX_API QMX_RESULT QMX_SetLIORoutine(QMX_ISR_ROUTINE routine, uint16_t position);
QMX_API QMX_RESULT QMX_SetLIORoutineEx(QMX_ISR_ROUTINE routine, uint16_t position);
QMX_API QMX_RESULT QMX_SetRIORoutine(QMX_ISR_ROUTINE routine, uint16_t set, uint16_t position);
QMX_API QMX_RESULT QMX_SetRIORoutineEx(QMX_ISR_ROUTINE routine, uint16_t position);

/* card I/O: encoders, local timer and watchdog */
QMX_API QMX_RESULT QMX_SetENCFilterClock(uint16_t value, uint16_t card);
QMX_API QMX_RESULT QMX_SetENCInputRate(uint16_t rate, uint16_t channel, uint16_t card);
QMX_API QMX_RESULT QMX_ClearENCCounter(uint16_t channel, uint16_t card);
QMX_API QMX_RESULT QMX_GetENCValue(int32_t* value, uint16_t channel, uint16_t card);
QMX_API QMX_RESULT QMX_SetENCLatchType(uint16_t type, uint16_t channel, uint16_t card);
QMX_API QMX_RESULT QMX_SetENCLatchSource(uint16_t source, uint16_t channel, uint16_t card);
QMX_API QMX_RESULT QMX_GetENCLatchValue(int32_t* value, uint16_t channel, uint16_t card);
QMX_API QMX_RESULT QMX_EnableENCIndexTrigger(uint16_t channel, uint16_t card);
QMX_API QMX_RESULT QMX_DisableENCIndexTrigger(uint16_t channel, uint16_t card);
QMX_API QMX_RESULT QMX_GetENCIndexStatus(int16_t* status, uint16_t channel, uint16_t card);
QMX_API QMX_RESULT QMX_SetENCCompValue(int32_t value, uint16_t channel, uint16_t card);
QMX_API QMX_RESULT QMX_EnableENCCompTrigger(uint16_t channel, uint16_t card);
QMX_API QMX_RESULT QMX_DisableENCCompTrigger(uint16_t channel, uint16_t card);
QMX_API QMX_RESULT QMX_SetTimer(uint32_t ticks, uint16_t card);
QMX_API QMX_RESULT QMX_EnableTimer(uint16_t card);
QMX_API QMX_RESULT QMX_DisableTimer(uint16_t card);
QMX_API QMX_RESULT QMX_EnableTimerTrigger(uint16_t card);
QMX_API QMX_RESULT QMX_DisableTimerTrigger(uint16_t card);
QMX_API QMX_RESULT QMX_SetWatchDogTimer(uint16_t value, uint16_t card);
QMX_API QMX_RESULT QMX_SetWatchDogResetPeriod(uint32_t value, uint16_t card);
QMX_API QMX_RESULT QMX_EnableWatchDogTimer(uint16_t card);
QMX_API QMX_RESULT QMX_DisableWatchDogTimer(uint16_t card);
QMX_API QMX_RESULT QMX_RefreshWatchDogTimer(uint16_t card);

/* card I/O: D/A and A/D converters, channels 0-5 */
QMX_API QMX_RESULT QMX_SetDACUpdateRate(double rate, uint16_t card);
QMX_API QMX_RESULT QMX_SetDACClockDivider(uint16_t divider, uint16_t card);
QMX_API QMX_RESULT QMX_SetDACOutput(float volts, uint16_t channel, uint16_t card);
QMX_API QMX_RESULT QMX_SetDACTriggerOutput(float volts, uint16_t channel, uint16_t card);
QMX_API QMX_RESULT QMX_SetDACTriggerSource(uint32_t source, uint16_t channel, uint16_t card);
QMX_API QMX_RESULT QMX_EnableDACTriggerMode(uint16_t channel, uint16_t card);
QMX_API QMX_RESULT QMX_DisableDACTriggerMode(uint16_t channel, uint16_t card);
QMX_API QMX_RESULT QMX_StartDACConv(uint16_t card);
QMX_API QMX_RESULT QMX_StopDACConv(uint16_t card);
QMX_API QMX_RESULT QMX_SetADCUpdateRate(double rate, uint16_t card);
QMX_API QMX_RESULT QMX_SetADCClockDivider(uint16_t divider, uint16_t card);
QMX_API QMX_RESULT QMX_SetADCConvType(uint16_t type, uint16_t channel, uint16_t card);
QMX_API QMX_RESULT QMX_GetADCConvType(int16_t* type, uint16_t channel, uint16_t card);
QMX_API QMX_RESULT QMX_SetADCConvMode(uint16_t mode, uint16_t card);
QMX_API QMX_RESULT QMX_GetADCInput(float* volts, uint16_t channel, uint16_t card);
QMX_API QMX_RESULT QMX_SetADCSingleChannel(uint16_t channel, uint16_t card);
QMX_API QMX_RESULT QMX_GetADCWorkStatus(int16_t* status, uint16_t card);
QMX_API QMX_RESULT QMX_EnableADCConvTrigger(uint16_t card);
QMX_API QMX_RESULT QMX_DisableADCConvTrigger(uint16_t card);
QMX_API QMX_RESULT QMX_SetADCTagChannel(uint16_t channel, uint16_t card);
QMX_API QMX_RESULT QMX_EnableADCTagTrigger(uint16_t card);
QMX_API QMX_RESULT QMX_DisableADCTagTrigger(uint16_t card);
QMX_API QMX_RESULT QMX_SetADCCompMask(uint16_t mask, uint16_t card);
QMX_API QMX_RESULT QMX_SetADCCompType(uint16_t type, uint16_t channel, uint16_t card);
QMX_API QMX_RESULT QMX_SetADCCompValue(float volts, uint16_t channel, uint16_t card);
QMX_API QMX_RESULT QMX_GetADCCompValue(float* volts, uint16_t channel, uint16_t card);
QMX_API QMX_RESULT QMX_EnableADCCompTrigger(uint16_t channel, uint16_t card);
QMX_API QMX_RESULT QMX_DisableADCCompTrigger(uint16_t channel, uint16_t card);
QMX_API QMX_RESULT QMX_EnableADCConvChannel(uint16_t channel, uint16_t card);
QMX_API QMX_RESULT QMX_DisableADCConvChannel(uint16_t channel, uint16_t card);
QMX_API QMX_RESULT QMX_StartADCConv(uint16_t card);
QMX_API QMX_RESULT QMX_StopADCConv(uint16_t card);

/* card I/O: remote I/O sets 0-1 */
QMX_API QMX_RESULT QMX_SetRIOUpdateRate(double rate, uint16_t set, uint16_t card);
QMX_API QMX_RESULT QMX_SetRIOClockDivider(uint16_t divider, uint16_t set, uint16_t card);
QMX_API QMX_RESULT QMX_EnableRIOSetControl(uint16_t set, uint16_t card);
QMX_API QMX_RESULT QMX_DisableRIOSetControl(uint16_t set, uint16_t card);
QMX_API QMX_RESULT QMX_EnableRIOSlaveControl(uint16_t set, uint16_t card);
QMX_API QMX_RESULT QMX_DisableRIOSlaveControl(uint16_t set, uint16_t card);
QMX_API QMX_RESULT QMX_GetRIOTransStatus(int16_t* status, uint16_t set, uint16_t card);
QMX_API QMX_RESULT QMX_GetRIOMasterStatus(int16_t* status, uint16_t set, uint16_t card);
QMX_API QMX_RESULT QMX_GetRIOSlaveStatus(int16_t* status, uint16_t set, uint16_t card);
QMX_API QMX_RESULT QMX_GetRIOInputValue(int16_t* value, uint16_t set, uint16_t word, uint16_t card);
QMX_API QMX_RESULT QMX_SetRIOOutputValue(uint16_t value, uint16_t set, uint16_t word, uint16_t card);
QMX_API QMX_RESULT QMX_SetRIOTransError(uint16_t count, uint16_t set, uint16_t card);
QMX_API QMX_RESULT QMX_SetRIOTriggerType(uint16_t type, uint16_t set, uint16_t input, uint16_t card);
QMX_API QMX_RESULT QMX_EnableRIOInputTrigger(uint16_t set, uint16_t input, uint16_t card);
QMX_API QMX_RESULT QMX_DisableRIOInputTrigger(uint16_t set, uint16_t input, uint16_t card);
QMX_API QMX_RESULT QMX_EnableRIOTransTrigger(uint16_t set, uint16_t card);
QMX_API QMX_RESULT QMX_DisableRIOTransTrigger(uint16_t set, uint16_t card);

/* homing of channels 0-5 of one card (X..W are channels, not group axes)
 *
 * QMX_GoHome and QMX_Home stage the run and return at once; the cycle does
 * the motion. Orders 0-5 run as levels one after the other (the channels of a
 * level move together), 255 leaves a channel out. Speeds are in the length
 * unit of dfPitch per second and the home offset in that unit: the group's
 * unit factor does not apply. A speed that comes to less than one pulse per
 * cycle is refused with -5. -3: a channel to home belongs to a group that is
 * not stopped or has an error, or homing is already running.
 *
 * Home modes 0, 1 and 2: an axis that meets the limit switch in its direction
 * of travel before its sensor (mode 2: its index) stops at once and the run is
 * given up (a sensor seen together with the switch is still taken). They watch
 * no limit switch while leaving the sensor or seeking the index. Modes 3-16
 * stop an axis that meets the limit behind it; homing then waits for
 * QMX_AbortGoHome.
 *
 * QMX_GetGoHomeStatus: 1 when homing has finished (or never ran, or was
 * aborted), 0 while it runs, QMX_FAILED (-14) when the last run was given up
 * because a mode 0-2 search met its limit switch, the card stopped taking
 * pulses or the final correction drove the
 * axis away from its home (an encoder counting against the output); the
 * homed axes then take their positions back from the card, no origin is
 * defined. QMX_AbortGoHome: 0, -10 when not homing, -3 when the abort was
 * not carried out in time. */
QMX_API QMX_RESULT QMX_GoHome(double speedX, double speedY, double speedZ, double speedU, double speedV,
                              double speedW, int32_t orderX, int32_t orderY, int32_t orderZ, int32_t orderU,
                              int32_t orderV, int32_t orderW, uint16_t card);
QMX_API QMX_RESULT QMX_Home(int32_t orderX, int32_t orderY, int32_t orderZ, int32_t orderU, int32_t orderV,
                            int32_t orderW, uint16_t card);
QMX_API QMX_RESULT QMX_AbortGoHome(void);
QMX_API QMX_RESULT QMX_GetGoHomeStatus(void);
QMX_API QMX_RESULT QMX_SetGoHomeAccTime(double msX, double msY, double msZ, double msU, double msV, double msW);
QMX_API QMX_RESULT QMX_SetGoHomeDecTime(double msX, double msY, double msZ, double msU, double msV, double msW);
QMX_API QMX_RESULT QMX_GetGoHomeAccTime(double* msX, double* msY, double* msZ, double* msU, double* msV,
                                        double* msW);
QMX_API QMX_RESULT QMX_GetGoHomeDecTime(double* msX, double* msY, double* msZ, double* msU, double* msV,
                                        double* msW);
/* *state 1 while the home input matches the channel's sensor logic */
QMX_API QMX_RESULT QMX_GetHomeSensorStatus(uint16_t* state, uint16_t channel, uint16_t card);

/* ---- layout checks ----------------------------------------------------- */
#ifdef __cplusplus
#define QMX_LAYOUT(cond) static_assert(cond, #cond)
#else
#define QMX_LAYOUT(cond) _Static_assert(cond, #cond)
#endif

QMX_LAYOUT(sizeof(IPO_COMMAND) == 200);
QMX_LAYOUT(offsetof(IPO_COMMAND, accShape) == 2);
QMX_LAYOUT(offsetof(IPO_COMMAND, decShape) == 8);
QMX_LAYOUT(offsetof(IPO_COMMAND, accSteps) == 16);
QMX_LAYOUT(offsetof(IPO_COMMAND, decSteps) == 40);
QMX_LAYOUT(offsetof(IPO_COMMAND, speed) == 64);
QMX_LAYOUT(offsetof(IPO_COMMAND, index) == 72);
QMX_LAYOUT(offsetof(IPO_COMMAND, normalSign) == 76);
QMX_LAYOUT(offsetof(IPO_COMMAND, relative) == 88);
QMX_LAYOUT(offsetof(IPO_COMMAND, target) == 96);
QMX_LAYOUT(offsetof(IPO_COMMAND, centre) == 144);
QMX_LAYOUT(offsetof(IPO_COMMAND, via) == 168);
QMX_LAYOUT(offsetof(IPO_COMMAND, helixDirection) == 168);
QMX_LAYOUT(offsetof(IPO_COMMAND, helixPlane) == 172);
QMX_LAYOUT(offsetof(IPO_COMMAND, helixPitch) == 176);
QMX_LAYOUT(offsetof(IPO_COMMAND, direction) == 192);
QMX_LAYOUT(offsetof(IPO_COMMAND, plane) == 196);

#undef QMX_LAYOUT

#endif /* QMXLPCI_50_H */
