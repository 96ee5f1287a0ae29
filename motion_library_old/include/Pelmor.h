/*
 * Pelmor: the older build of the motion command library for Marvek PCI
 * motion cards (version "4.58").
 *
 * The exported interface and the records it exchanges with its callers.
 * The axis, home, encoder, card, group, current-command and compensation
 * records are the ones of motion_records.h; the records below are this
 * build's own. Little-endian, natural alignment; the static assertions at
 * the end fix every offset. Usable from C and C++.
 *
 * Threads
 * -------
 * The real-time cycle (planning, pulse output, homing, the hardware requests)
 * runs on the interrupt thread of the card at position 0 of the card list
 * given to QMX_InitSystem; the interrupt threads of the other cards run only
 * the user routines of their card.
 *
 * Caller threads: every export but those below may be called from any
 * thread, several at once; the cycle takes what they post between two cycles.
 * Commands for one group (the queueing exports, QMX_EnqueueCommand and the
 * jogs) may come from several threads: they take turns on the group's lock,
 * so each record is queued whole, with its own index, from the target the
 * one before it left. The cycle never waits for that lock, and QMX_JogPulse
 * hands its pulses to the cycle, which alone feeds the pulse queue. The
 * exports that open, close or rebuild the system (QMX_InitSystem,
 * QMX_InitSystemEx, QMX_InitPCI, QMX_CloseSystem, QMX_SetGroupConfig,
 * QMX_SetMachParam with QMX_UpdateMachParam, QMX_EnableSimulation,
 * QMX_DisableSimulation) are called from one thread while no other thread
 * calls into the library.
 *
 * Waits: an export that needs the cycle (hardware requests, position
 * definitions, the pulse jog, holds and aborts) waits for it in 1 ms polls,
 * at most 500 polls, and then returns -3 (QMX_TIMEOUT); a hardware request
 * that timed out is still carried out by the cycle later.
 * QMX_TimeDelay sleeps on whatever thread calls it.
 *
 * User routines: the routine of QMX_SetCycleInterruptRoutine runs on the
 * cycle's thread at the start of every cycle; the card routines run on their
 * card's interrupt thread. A routine may call the status, settings, command
 * and card I/O exports; a command queued from the cycle's thread while a
 * caller thread is queueing to the same group is refused with -2
 * (QMX_QUEUE_FULL) rather than waited for. A wait called from the cycle's thread does not sleep:
 * it runs the cycle's service step (and the group's step) itself. A routine
 * must not open or close the system or switch simulation mode (QMX_CloseSystem
 * there returns -14), and should return within a fraction of the period: the
 * cycle waits for it.
 *
 * Simulation mode: there is no interrupt thread; the cycle runs on the
 * caller's thread inside the library's waits and QMX_SimulationRoutine, one
 * thread at a time.
 *
 * Failures: no export lets an exception reach its caller; one raised inside
 * (an allocation refused at the open, say) becomes -14 (QMX_FAILED), -14.0 for
 * the exports that answer a number, 0 for the flag addresses.
 *
 * One library a process
 * ---------------------
 * This build and the newer library QMXLPCI_50 (QMXLPCI_50.h,
 * libQMXLPCI_50.so) export the same QMX_* names, several with other
 * arguments (QMX_Line takes no axis mask here, one there). They are
 * alternatives: a process links one of them. Linked together, every shared
 * name goes, without a word, to whichever the loader found first. A process
 * that needs both loads each privately with dlopen (RTLD_LOCAL) and calls
 * each through the addresses dlsym gives for its own handle. The pkg-config
 * files Pelmor and QMXLPCI_50 say so (Conflicts:), and a unit compiled with
 * both packages' flags or including both headers stops at the check below.
 *
 * What a new caller trips over
 * ----------------------------
 * - The system's top speed is 0 until QMX_SetSysMaxSpeed sets one, and
 *   QMX_SetFeedSpeed cuts the feed to it (while returning the speed asked
 *   for): until then every line, arc and helix is refused with -7
 *   (QMX_BAD_SPEED). Set the top speed first, then the feed; a feed set
 *   before it stays 0 until it is set again.
 * - Groups are made before the system opens: QMX_SetGroupConfig returns -14
 *   (QMX_FAILED) from QMX_InitSystem until QMX_CloseSystem, and so does
 *   QMX_SetGroupContent for a group the open did not set up.
 * - The simulated card (MARVEK_BACKEND=sim) is the four-axis model unless
 *   the file MARVEK_SIM_CONFIG names says otherwise ("model = 6000" in its
 *   [card 0] section): open it with a QMX_CARD_PCI_4 entry in
 *   QMX_InitSystem's card list. QMX_InitPCI and a QMX_CARD_PCI_6 entry give
 *   -14 on the four-axis card.
 */
#ifndef PELMOR_H
#define PELMOR_H

/* The other build's header, or both packages' compiler flags (the
   pkg-config files define <NAME>_PACKAGE): the two may not meet. */
#if defined(QMXLPCI_50_H) || (defined(PELMOR_PACKAGE) && defined(QMXLPCI_50_PACKAGE))
#error "Pelmor conflicts with QMXLPCI_50: a process uses one motion library, or loads each privately with dlopen"
#endif

#include <stddef.h>
#include <stdint.h>

#include "motion_common/motion_records.h"

#ifdef __cplusplus
#define PELMOR_EXTERN_C extern "C"
#else
#define PELMOR_EXTERN_C
#endif
#define PELMOR_API PELMOR_EXTERN_C __attribute__((visibility("default")))

/* ---- QMX_RESULT: 0 or more on success, a negative code on failure ------ */
typedef int32_t QMX_RESULT;
#define QMX_OK 0
#define QMX_NOT_READY (-1)
#define QMX_QUEUE_FULL (-2)
#define QMX_TIMEOUT (-3)
#define QMX_NOT_STOPPED (-4)
#define QMX_BAD_ARGUMENT (-5)
#define QMX_NO_GROUP (-6)
#define QMX_BAD_SPEED (-7)
#define QMX_CLOSED_LOOP_DAC (-9)
#define QMX_NOT_HOMING (-10)
#define QMX_CANNOT_HOLD (-11)
#define QMX_NOT_HELD (-12)
#define QMX_ABORT_TIMEOUT (-13)
#define QMX_FAILED (-14)

/* ---- card types of CARD_CONFIG ----------------------------------------- */
#define QMX_CARD_ISA_4 0
#define QMX_CARD_ISA_6 1
#define QMX_CARD_PCI_4 2
#define QMX_CARD_PCI_6 3

/* ---- command codes of QUEUED_COMMAND ----------------------------------- */
#define QMX_CMD_JOG 0x8001
#define QMX_CMD_PTP 0x8002
#define QMX_CMD_LINE 0x8101
#define QMX_CMD_ARC 0x8202
#define QMX_CMD_DWELL 0x8300
#define QMX_CMD_HELIX 0x8301
#define QMX_CMD_SPINDLE_HALT 0x890C
#define QMX_CMD_SPINDLE_SPEED 0x8F00
#define QMX_CMD_SPINDLE_RUN_CW 0x8F01
#define QMX_CMD_SPINDLE_RUN_CCW 0x8F02
#define QMX_CMD_SPINDLE_STOP 0x8F03
#define QMX_CMD_BLEND_ON 0x8F04
#define QMX_CMD_BLEND_OFF 0x8F05
#define QMX_CMD_INPOS_ON 0x8F06

#define QMX_TARGET_ABSOLUTE 0x8600
#define QMX_TARGET_RELATIVE 0x8601

#define QMX_PLANE_XY 0x8400
#define QMX_PLANE_ZX 0x8401
#define QMX_PLANE_YZ 0x8402
#define QMX_PLANE_SPACE 0x8403

/* ---- records of this build --------------------------------------------- */

/* One command of a group's command queue; also the record of QMX_EnqueueCommand. */
typedef struct QUEUED_COMMAND {
  uint16_t wCode;
  uint8_t bAccType[6]; /* 1 S-curve, 2 trapezoid */
  uint8_t bDecType[6];
  uint16_t wReserved0;
  int32_t nAccSteps[6]; /* cycles */
  int32_t nDecSteps[6];
  double dfSpeed; /* mm/s; percent for jog and point-to-point; cycles for a dwell */
  int32_t nIndex;
  int32_t nReserved1;
  uint16_t wSubCode; /* QMX_TARGET_... */
  uint16_t wReserved2[3];
  double dfTarget[6]; /* mm */
  double dfCentre[3];
  union {
    double dfVia[3]; /* space arc */
    struct {
      uint32_t nHelixDir; /* 0 clockwise, 1 counter-clockwise */
      uint16_t wHelixPlane;
      uint16_t wReserved3;
      double dfHelixPitch;
    } helix;
  } geometry;
  int32_t nDirection; /* arc and circle: 0 clockwise, 1 counter-clockwise */
  uint16_t wPlane;
  uint16_t wReserved4;
} QUEUED_COMMAND;

typedef struct MOTION_CONFIG {
  char cAccType; /* 'S', 's', 'T' or 't' */
  char cDecType;
  double dfAccTime; /* ms */
  double dfDecTime;
  double dfFeedSpeed; /* user units per s */
} MOTION_CONFIG;

typedef struct PTP_MOTION_CONFIG {
  char cAccType[6];
  char cDecType[6];
  double dfAccTime[6];
  double dfDecTime[6];
  double dfSpeedRatio; /* percent */
} PTP_MOTION_CONFIG;

/* Repacked interrupt flags handed to the Ex user routines, one byte per flag. */
typedef struct LIO_EX_FLAGS {
  uint8_t flag[8]; /* 0-6: local I/O flags 0-6; 7: local timer */
} LIO_EX_FLAGS;
typedef struct RIO_EX_FLAGS {
  uint8_t flag[10]; /* 0-4: set 0 flags 0-3 and 12; 5-9: set 1 */
} RIO_EX_FLAGS;
typedef struct ENC_EX_FLAGS {
  uint8_t flag[12]; /* 0-5: compare of channels 0-5; 6-11: index of channels 0-5 */
} ENC_EX_FLAGS;

typedef void (*QMX_ROUTINE)(void);
typedef void (*QMX_ISR_ROUTINE)(char* flags);

/* ---- system, groups, version ------------------------------------------- */
PELMOR_API QMX_RESULT QMX_InitSystem(int32_t periodMs, CARD_CONFIG* cards, uint16_t count);
PELMOR_API QMX_RESULT QMX_InitSystemEx(double periodMs, CARD_CONFIG* cards, uint16_t count);
PELMOR_API QMX_RESULT QMX_InitPCI(int32_t periodMs);
PELMOR_API QMX_RESULT QMX_CloseSystem(void);
PELMOR_API QMX_RESULT QMX_SetGroupConfig(GROUP_CONFIG* config);
PELMOR_API QMX_RESULT QMX_SetGroupContent(uint16_t group, uint16_t card, int32_t x, int32_t y, int32_t z, int32_t u,
                                          int32_t v, int32_t w);
PELMOR_API QMX_RESULT QMX_GetVersion(char* text);
PELMOR_API QMX_RESULT QMX_SetSysMaxSpeed(double speed);
PELMOR_API double QMX_GetSysMaxSpeed(void);
PELMOR_API QMX_RESULT QMX_EnableDryRun(void);
PELMOR_API QMX_RESULT QMX_DisableDryRun(void);
PELMOR_API QMX_RESULT QMX_CheckDryRun(void); /* 0 while on, 1 while off */
PELMOR_API QMX_RESULT QMX_ResetMotion(void);
PELMOR_API QMX_RESULT QMX_ResetDevice(uint16_t card);
PELMOR_API QMX_RESULT QMX_SetMotionConfig(MOTION_CONFIG* config, uint16_t group);
PELMOR_API QMX_RESULT QMX_SetPtPMotionConfig(PTP_MOTION_CONFIG* config, uint16_t group);
PELMOR_API QMX_RESULT QMX_SetPtPAccType(char x, char y, char z, char u, char v, char w, uint16_t group);
PELMOR_API QMX_RESULT QMX_SetPtPDecType(char x, char y, char z, char u, char v, char w, uint16_t group);
PELMOR_API QMX_RESULT QMX_GetPtPAccType(uint8_t* x, uint8_t* y, uint8_t* z, uint8_t* u, uint8_t* v, uint8_t* w,
                                        uint16_t group);
PELMOR_API QMX_RESULT QMX_GetPtPDecType(uint8_t* x, uint8_t* y, uint8_t* z, uint8_t* u, uint8_t* v, uint8_t* w,
                                        uint16_t group);
PELMOR_API QMX_RESULT QMX_SetPtPAccTime(double x, double y, double z, double u, double v, double w,
                                        uint16_t group);
PELMOR_API QMX_RESULT QMX_SetPtPDecTime(double x, double y, double z, double u, double v, double w,
                                        uint16_t group);
PELMOR_API QMX_RESULT QMX_GetPtPAccTime(double* x, double* y, double* z, double* u, double* v, double* w,
                                        uint16_t group);
PELMOR_API QMX_RESULT QMX_GetPtPDecTime(double* x, double* y, double* z, double* u, double* v, double* w,
                                        uint16_t group);
PELMOR_API QMX_RESULT QMX_SetPtPAccStep(int32_t x, int32_t y, int32_t z, int32_t u, int32_t v, int32_t w,
                                        uint16_t group);
PELMOR_API QMX_RESULT QMX_SetPtPDecStep(int32_t x, int32_t y, int32_t z, int32_t u, int32_t v, int32_t w,
                                        uint16_t group);
PELMOR_API QMX_RESULT QMX_GetPtPAccStep(uint32_t* x, uint32_t* y, uint32_t* z, uint32_t* u, uint32_t* v,
                                        uint32_t* w, uint16_t group);
PELMOR_API QMX_RESULT QMX_GetPtPDecStep(uint32_t* x, uint32_t* y, uint32_t* z, uint32_t* u, uint32_t* v,
                                        uint32_t* w, uint16_t group);
/* The ratio stored (percent of each axis's top speed, held to 0-100 and to the
   system maximum speed); -1.0 not ready, -6.0 bad group. */
PELMOR_API double QMX_SetPtPSpeed(double ratio, uint16_t group);
PELMOR_API double QMX_GetPtPSpeed(uint16_t group);

/* ---- direct queue access ------------------------------------------------ */
PELMOR_API QMX_RESULT QMX_EnqueueCommand(QUEUED_COMMAND* record, uint16_t group);
PELMOR_API intptr_t QMX_GetIPOCommandFlagPtr(uint16_t group); /* address of the queue-empty byte, or 0 */
PELMOR_API intptr_t QMX_GetIPORunFlagPtr(uint16_t group);     /* address of the start byte, or 0 */
PELMOR_API QMX_RESULT QMX_GetCurPulseCommand(int32_t* counts, uint16_t group);
PELMOR_API QMX_RESULT QMX_GetCurCommand(CUR_COMMAND* command, uint16_t group);
PELMOR_API QMX_RESULT QMX_SetDelayCount(uint32_t ms);
PELMOR_API void QMX_SimulationRoutine(void);

/* ---- axis records ------------------------------------------------------- */
PELMOR_API QMX_RESULT QMX_SetMacParam(MAC_PARAM* record, uint16_t axis, uint16_t card);
PELMOR_API QMX_RESULT QMX_GetMacParam(MAC_PARAM* record, uint16_t axis, uint16_t card);
PELMOR_API QMX_RESULT QMX_SetMachParam(MACH_PARAM* record, uint16_t axis, uint16_t card);
PELMOR_API QMX_RESULT QMX_GetMachParam(MACH_PARAM* record, uint16_t axis, uint16_t card);
PELMOR_API QMX_RESULT QMX_SetEncoderConfig(ENCODER_CONFIG* record, uint16_t axis, uint16_t card);
PELMOR_API QMX_RESULT QMX_SetHomeConfig(HOME_PARAM* record, uint16_t axis, uint16_t card);
PELMOR_API QMX_RESULT QMX_UpdateMachParam(void);
PELMOR_API QMX_RESULT QMX_UpdateParam(void);

/* ---- group settings ----------------------------------------------------- */
PELMOR_API QMX_RESULT QMX_SetUnit(int32_t type, uint16_t group);
PELMOR_API QMX_RESULT QMX_GetUnit(uint16_t group);
PELMOR_API QMX_RESULT QMX_SetAbsolute(uint16_t group);
PELMOR_API QMX_RESULT QMX_SetIncrease(uint16_t group);
PELMOR_API QMX_RESULT QMX_GetCoordType(uint16_t group);
PELMOR_API QMX_RESULT QMX_SetAccType(char shape, uint16_t group);
PELMOR_API QMX_RESULT QMX_SetDecType(char shape, uint16_t group);
PELMOR_API QMX_RESULT QMX_GetAccType(uint16_t group);
PELMOR_API QMX_RESULT QMX_GetDecType(uint16_t group);
PELMOR_API QMX_RESULT QMX_SetAccTime(double ms, uint16_t group);
PELMOR_API QMX_RESULT QMX_SetDecTime(double ms, uint16_t group);
PELMOR_API double QMX_GetAccTime(uint16_t group);
PELMOR_API double QMX_GetDecTime(uint16_t group);
PELMOR_API QMX_RESULT QMX_SetAccStep(int32_t steps, uint16_t group);
PELMOR_API QMX_RESULT QMX_SetDecStep(int32_t steps, uint16_t group);
PELMOR_API QMX_RESULT QMX_GetAccStep(uint16_t group);
PELMOR_API QMX_RESULT QMX_GetDecStep(uint16_t group);
PELMOR_API QMX_RESULT QMX_ChangeAccTime(double ms, uint16_t group);
PELMOR_API QMX_RESULT QMX_ChangeDecTime(double ms, uint16_t group);
PELMOR_API QMX_RESULT QMX_ChangeAccStep(int32_t steps, uint16_t group);
PELMOR_API QMX_RESULT QMX_ChangeDecStep(int32_t steps, uint16_t group);
PELMOR_API double QMX_SetFeedSpeed(double speed, uint16_t group);
PELMOR_API double QMX_GetFeedSpeed(uint16_t group);
PELMOR_API double QMX_GetCurFeedSpeed(uint16_t group);
PELMOR_API QMX_RESULT QMX_GetSpeed(double* x, double* y, double* z, double* u, double* v, double* w, uint16_t group);
PELMOR_API QMX_RESULT QMX_SetOverTravelCheck(int32_t x, int32_t y, int32_t z, int32_t u, int32_t v, int32_t w,
                                             uint16_t group);
PELMOR_API QMX_RESULT QMX_GetOverTravelCheck(int32_t* x, int32_t* y, int32_t* z, int32_t* u, int32_t* v, int32_t* w,
                                             uint16_t group);

/* ---- positions ---------------------------------------------------------- */
PELMOR_API QMX_RESULT QMX_GetCurPos(double* x, double* y, double* z, double* u, double* v, double* w, uint16_t group);
PELMOR_API QMX_RESULT QMX_GetCurRefPos(double* x, double* y, double* z, double* u, double* v, double* w,
                                       uint16_t group);
PELMOR_API QMX_RESULT QMX_GetPulsePos(int32_t* x, int32_t* y, int32_t* z, int32_t* u, int32_t* v, int32_t* w,
                                      uint16_t group);
PELMOR_API QMX_RESULT QMX_DefineOrigin(uint16_t slot, uint16_t group);
PELMOR_API QMX_RESULT QMX_RedefineCoord(uint16_t group);

/* ---- library-wide settings ---------------------------------------------- */
PELMOR_API QMX_RESULT QMX_SetInterpolateTime(double ms);
PELMOR_API double QMX_GetInterpolateTime(void);
PELMOR_API QMX_RESULT QMX_SetMaxPulseSpeed(int32_t x, int32_t y, int32_t z, int32_t u, int32_t v, int32_t w);
PELMOR_API QMX_RESULT QMX_SetMaxPulseAcc(int32_t x, int32_t y, int32_t z, int32_t u, int32_t v, int32_t w);
PELMOR_API QMX_RESULT QMX_GetMaxPulseSpeed(int32_t* x, int32_t* y, int32_t* z, int32_t* u, int32_t* v, int32_t* w);
PELMOR_API QMX_RESULT QMX_GetMaxPulseAcc(int32_t* x, int32_t* y, int32_t* z, int32_t* u, int32_t* v, int32_t* w);
PELMOR_API QMX_RESULT QMX_EnableLimitSwitchCheck(int32_t mode);
PELMOR_API QMX_RESULT QMX_DisableLimitSwitchCheck(void);
PELMOR_API QMX_RESULT QMX_GetLimitSwitchStatus(uint16_t* state, uint16_t which, uint16_t axis, uint16_t card);
PELMOR_API QMX_RESULT QMX_SetCycleInterruptRoutine(QMX_ROUTINE routine);

/* ---- user interrupt routines, by card number ---------------------------- */
PELMOR_API QMX_RESULT QMX_SetLIORoutine(QMX_ISR_ROUTINE routine, uint16_t card);
PELMOR_API QMX_RESULT QMX_SetLIORoutineEx(QMX_ISR_ROUTINE routine, uint16_t card);
PELMOR_API QMX_RESULT QMX_SetADCRoutine(QMX_ISR_ROUTINE routine, uint16_t card);
PELMOR_API QMX_RESULT QMX_SetPCLRoutine(QMX_ISR_ROUTINE routine, uint16_t card);
PELMOR_API QMX_RESULT QMX_SetENCRoutine(QMX_ISR_ROUTINE routine, uint16_t channelGroup, uint16_t card);
PELMOR_API QMX_RESULT QMX_SetENCRoutineEx(QMX_ISR_ROUTINE routine, uint16_t card);
PELMOR_API QMX_RESULT QMX_SetRIORoutine(QMX_ISR_ROUTINE routine, uint16_t set, uint16_t card);
PELMOR_API QMX_RESULT QMX_SetRIORoutineEx(QMX_ISR_ROUTINE routine, uint16_t card);

/* ---- line and point-to-point commands: the command index, or a negative result */
PELMOR_API QMX_RESULT QMX_Line(double x, double y, double z, double u, double v, double w, uint16_t group);
PELMOR_API QMX_RESULT QMX_LineX(double value, uint16_t group);
PELMOR_API QMX_RESULT QMX_LineY(double value, uint16_t group);
PELMOR_API QMX_RESULT QMX_LineZ(double value, uint16_t group);
PELMOR_API QMX_RESULT QMX_LineU(double value, uint16_t group);
PELMOR_API QMX_RESULT QMX_LineV(double value, uint16_t group);
PELMOR_API QMX_RESULT QMX_LineW(double value, uint16_t group);
PELMOR_API QMX_RESULT QMX_LineUVW(double u, double v, double w, uint16_t group);

/* ---- point-to-point moves: every axis at the speed ratio of its own maximum */
PELMOR_API QMX_RESULT QMX_PtP(double x, double y, double z, double u, double v, double w, uint16_t group);
PELMOR_API QMX_RESULT QMX_PtPX(double value, uint16_t group);
PELMOR_API QMX_RESULT QMX_PtPY(double value, uint16_t group);
PELMOR_API QMX_RESULT QMX_PtPZ(double value, uint16_t group);
PELMOR_API QMX_RESULT QMX_PtPU(double value, uint16_t group);
PELMOR_API QMX_RESULT QMX_PtPV(double value, uint16_t group);
PELMOR_API QMX_RESULT QMX_PtPW(double value, uint16_t group);

/* ---- arcs through a via point and full circles; direction 1 counter-clockwise, 0 clockwise */
PELMOR_API QMX_RESULT QMX_ArcXY(double viaX, double viaY, double endX, double endY, uint16_t group);
PELMOR_API QMX_RESULT QMX_ArcZX(double viaZ, double viaX, double endZ, double endX, uint16_t group);
PELMOR_API QMX_RESULT QMX_ArcYZ(double viaY, double viaZ, double endY, double endZ, uint16_t group);
PELMOR_API QMX_RESULT QMX_CircleXY(double centreX, double centreY, uint8_t direction, uint16_t group);
PELMOR_API QMX_RESULT QMX_CircleZX(double centreZ, double centreX, uint8_t direction, uint16_t group);
PELMOR_API QMX_RESULT QMX_CircleYZ(double centreY, double centreZ, uint8_t direction, uint16_t group);
PELMOR_API QMX_RESULT QMX_ArcXYUVW(double viaX, double viaY, double endX, double endY, double u, double v, double w,
                                   uint16_t group);
PELMOR_API QMX_RESULT QMX_ArcZXUVW(double viaZ, double viaX, double endZ, double endX, double u, double v, double w,
                                   uint16_t group);
PELMOR_API QMX_RESULT QMX_ArcYZUVW(double viaY, double viaZ, double endY, double endZ, double u, double v, double w,
                                   uint16_t group);
PELMOR_API QMX_RESULT QMX_ArcXYZUVW(double viaX, double viaY, double viaZ, double endX, double endY, double endZ,
                                    double u, double v, double w, uint16_t group);
PELMOR_API QMX_RESULT QMX_ArcXYZ(double viaX, double viaY, double viaZ, double endX, double endY, double endZ,
                                 uint16_t group);
PELMOR_API QMX_RESULT QMX_ArcThetaXY(double centreX, double centreY, double degrees, uint16_t group);
PELMOR_API QMX_RESULT QMX_ArcThetaZX(double centreZ, double centreX, double degrees, uint16_t group);
PELMOR_API QMX_RESULT QMX_ArcThetaYZ(double centreY, double centreZ, double degrees, uint16_t group);
PELMOR_API QMX_RESULT QMX_CircleXYUVW(double centreX, double centreY, double u, double v, double w, uint8_t direction,
                                      uint16_t group);
PELMOR_API QMX_RESULT QMX_CircleZXUVW(double centreZ, double centreX, double u, double v, double w, uint8_t direction,
                                      uint16_t group);
PELMOR_API QMX_RESULT QMX_CircleYZUVW(double centreY, double centreZ, double u, double v, double w, uint8_t direction,
                                      uint16_t group);
PELMOR_API QMX_RESULT QMX_HelicaXY_Z(double centreX, double centreY, double endZ, double pitch, uint8_t direction,
                                     uint16_t group);
PELMOR_API QMX_RESULT QMX_HelicaZX_Y(double centreZ, double centreX, double endY, double pitch, uint8_t direction,
                                     uint16_t group);
PELMOR_API QMX_RESULT QMX_HelicaYZ_X(double centreY, double centreZ, double endX, double pitch, uint8_t direction,
                                     uint16_t group);
PELMOR_API QMX_RESULT QMX_HelicaXY_Z_UVW(double centreX, double centreY, double endZ, double u, double v, double w,
                                         double pitch, uint8_t direction, uint16_t group);
PELMOR_API QMX_RESULT QMX_HelicaZX_Y_UVW(double centreZ, double centreX, double endY, double u, double v, double w,
                                         double pitch, uint8_t direction, uint16_t group);
PELMOR_API QMX_RESULT QMX_HelicaYZ_X_UVW(double centreY, double centreZ, double endX, double u, double v, double w,
                                         double pitch, uint8_t direction, uint16_t group);

/* ---- motion control --------------------------------------------------- */
PELMOR_API QMX_RESULT QMX_JogPulse(int32_t pulses, char slot, uint16_t group);
PELMOR_API QMX_RESULT QMX_JogSpace(double distance, double ratio, char slot, uint16_t group);
PELMOR_API QMX_RESULT QMX_JogConti(int32_t direction, double ratio, char slot, uint16_t group);
PELMOR_API QMX_RESULT QMX_GetMotionStatus(uint16_t group); /* 0 moving, 1 stopped, 2 held, 3 dwelling */
PELMOR_API QMX_RESULT QMX_GetCommandCount(uint32_t* count, uint16_t group);
PELMOR_API QMX_RESULT QMX_SetMaxPulseStockNo(int32_t count); /* 1 when set */
PELMOR_API QMX_RESULT QMX_GetCurPulseStockCount(uint16_t* count, uint16_t axis, uint16_t card);
PELMOR_API QMX_RESULT QMX_GetErrorCode(uint16_t group);
PELMOR_API QMX_RESULT QMX_ClearError(uint16_t group);
PELMOR_API QMX_RESULT QMX_AbortMotion(uint16_t group);
PELMOR_API QMX_RESULT QMX_EnableBlend(uint16_t group);
PELMOR_API QMX_RESULT QMX_DisableBlend(uint16_t group);
PELMOR_API QMX_RESULT QMX_CheckBlend(uint16_t group); /* 0 on, 1 off */
PELMOR_API QMX_RESULT QMX_DelayMotion(uint32_t ms, uint16_t group);
PELMOR_API QMX_RESULT QMX_CheckDelay(uint16_t group);
PELMOR_API void QMX_TimeDelay(uint32_t ms);
PELMOR_API void QMX_EnableSimulation(void);
PELMOR_API void QMX_DisableSimulation(void);
PELMOR_API QMX_RESULT QMX_HoldMotion(uint16_t group);
PELMOR_API QMX_RESULT QMX_ContiMotion(uint16_t group);
PELMOR_API QMX_RESULT QMX_AbortMotionEx(double ms, uint16_t group);
PELMOR_API QMX_RESULT QMX_ResetCommandIndex(uint16_t group);

/* ---- overrides: percent of the programmed speed ----------------------- */
PELMOR_API double QMX_SetOverSpeed(double percent, uint16_t group);
PELMOR_API double QMX_OverrideSpeed(double percent, uint16_t group);
PELMOR_API double QMX_GetOverSpeed(uint16_t group);
PELMOR_API double QMX_GetOverrideRate(uint16_t group);
PELMOR_API double QMX_ChangeFeedSpeed(double speed, uint16_t group);
PELMOR_API double QMX_SetPtPOverSpeed(double percent, uint16_t group);
PELMOR_API double QMX_OverridePtPSpeed(double percent, uint16_t group);
PELMOR_API double QMX_GetPtPOverSpeed(uint16_t group);
PELMOR_API double QMX_GetPtPOverrideRate(uint16_t group);
PELMOR_API double QMX_ChangePtPSpeed(double ratio, uint16_t group);

/* ---- spindle: one axis slot of a group turning at a speed ------------- */
PELMOR_API QMX_RESULT QMX_SetSpindleChannel(uint16_t axis, uint16_t group);
PELMOR_API QMX_RESULT QMX_SetSpindleAccTime(double ms, uint16_t group);
PELMOR_API QMX_RESULT QMX_SetSpindleDecTime(double ms, uint16_t group);
PELMOR_API QMX_RESULT QMX_SetSpindleSpeed(double speed, uint16_t group); /* command index */
PELMOR_API QMX_RESULT QMX_RunSpindle(uint8_t direction, uint16_t group);  /* 0 or 1; command index */
PELMOR_API QMX_RESULT QMX_StopSpindle(uint16_t group);                    /* command index */

/* ---- homing settings, for whichever card is homed next ---------------- */
PELMOR_API QMX_RESULT QMX_SetGoHomeAccTime(double x, double y, double z, double u, double v, double w);
PELMOR_API QMX_RESULT QMX_SetGoHomeDecTime(double x, double y, double z, double u, double v, double w);
PELMOR_API QMX_RESULT QMX_GetGoHomeAccTime(double* x, double* y, double* z, double* u, double* v, double* w);
PELMOR_API QMX_RESULT QMX_GetGoHomeDecTime(double* x, double* y, double* z, double* u, double* v, double* w);
PELMOR_API QMX_RESULT QMX_SetGoHomeAccStep(int32_t x, int32_t y, int32_t z, int32_t u, int32_t v, int32_t w);
PELMOR_API QMX_RESULT QMX_SetGoHomeDecStep(int32_t x, int32_t y, int32_t z, int32_t u, int32_t v, int32_t w);
PELMOR_API QMX_RESULT QMX_GetGoHomeAccStep(uint32_t* x, uint32_t* y, uint32_t* z, uint32_t* u, uint32_t* v,
                                           uint32_t* w);
PELMOR_API QMX_RESULT QMX_GetGoHomeDecStep(uint32_t* x, uint32_t* y, uint32_t* z, uint32_t* u, uint32_t* v,
                                           uint32_t* w);
PELMOR_API QMX_RESULT QMX_SetLeaveHomeSensorSpeed(double x, double y, double z, double u, double v, double w,
                                                  uint16_t card);
PELMOR_API QMX_RESULT QMX_GetHomeSensorStatus(uint16_t* state, uint16_t axis, uint16_t card); /* 1 on */
/* homing run: orders 0-5 per axis, 255 = not homed; home modes 0-16 (others refused with -5) */
PELMOR_API QMX_RESULT QMX_Home(int32_t x, int32_t y, int32_t z, int32_t u, int32_t v, int32_t w, uint16_t card);
PELMOR_API QMX_RESULT QMX_GoHome(double sx, double sy, double sz, double su, double sv, double sw, int32_t x,
                                 int32_t y, int32_t z, int32_t u, int32_t v, int32_t w, uint16_t card);
/* Home modes 0-2: an axis that meets the limit switch ahead of its travel before
 * its sensor (mode 2: its index) stops at once and the run ends without an
 * origin; QMX_GetGoHomeStatus then reports QMX_FAILED (-14). */
PELMOR_API QMX_RESULT QMX_GetGoHomeStatus(void); /* 1 finished, 0 running, -10 never homed, -14 failed */
PELMOR_API QMX_RESULT QMX_AbortGoHome(void);

/* ---- servo, local I/O, encoders, timer, D/A, A/D, remote I/O ---------- */
PELMOR_API QMX_RESULT QMX_SetServoOn(uint16_t axis, uint16_t card);
PELMOR_API QMX_RESULT QMX_SetServoOff(uint16_t axis, uint16_t card);
PELMOR_API QMX_RESULT QMX_EnablePosReady(uint16_t card);
PELMOR_API QMX_RESULT QMX_DisablePosReady(uint16_t card);
PELMOR_API QMX_RESULT QMX_GetEmgcStopStatus(uint16_t* state, uint16_t card);
PELMOR_API QMX_RESULT QMX_SetLIOTriggerType(uint16_t type, uint16_t input, uint16_t card);
PELMOR_API QMX_RESULT QMX_EnableLIOTrigger(uint16_t input, uint16_t card);
PELMOR_API QMX_RESULT QMX_DisableLIOTrigger(uint16_t input, uint16_t card);
PELMOR_API QMX_RESULT QMX_SetENCInputRate(uint16_t rate, uint16_t channel, uint16_t card);
PELMOR_API QMX_RESULT QMX_ClearENCCounter(uint16_t channel, uint16_t card);
PELMOR_API QMX_RESULT QMX_GetENCValue(int32_t* value, uint16_t channel, uint16_t card);
PELMOR_API QMX_RESULT QMX_SetENCLatchType(uint16_t type, uint16_t channel, uint16_t card);
PELMOR_API QMX_RESULT QMX_SetENCLatchSource(uint16_t source, uint16_t channel, uint16_t card);
PELMOR_API QMX_RESULT QMX_GetENCLatchValue(int32_t* value, uint16_t channel, uint16_t card);
PELMOR_API QMX_RESULT QMX_EnableENCIndexTrigger(uint16_t channel, uint16_t card);
PELMOR_API QMX_RESULT QMX_DisableENCIndexTrigger(uint16_t channel, uint16_t card);
PELMOR_API QMX_RESULT QMX_GetENCIndexStatus(uint16_t* status, uint16_t channel, uint16_t card);
PELMOR_API QMX_RESULT QMX_SetENCCompValue(int32_t value, uint16_t channel, uint16_t card);
PELMOR_API QMX_RESULT QMX_EnableENCCompTrigger(uint16_t channel, uint16_t card);
PELMOR_API QMX_RESULT QMX_DisableENCCompTrigger(uint16_t channel, uint16_t card);
PELMOR_API QMX_RESULT QMX_SetTimer(uint32_t ticks, uint16_t card);
PELMOR_API QMX_RESULT QMX_EnableTimer(uint16_t card);
PELMOR_API QMX_RESULT QMX_DisableTimer(uint16_t card);
PELMOR_API QMX_RESULT QMX_EnableTimerTrigger(uint16_t card);
PELMOR_API QMX_RESULT QMX_DisableTimerTrigger(uint16_t card);
PELMOR_API QMX_RESULT QMX_SetWatchDogTimer(uint16_t value, uint16_t card);
PELMOR_API QMX_RESULT QMX_SetWatchDogResetPeriod(uint32_t value, uint16_t card);
PELMOR_API QMX_RESULT QMX_EnableWatchDogTimer(uint16_t card);
PELMOR_API QMX_RESULT QMX_DisableWatchDogTimer(uint16_t card);
PELMOR_API QMX_RESULT QMX_RefreshWatchDogTimer(uint16_t card);
PELMOR_API QMX_RESULT QMX_SetDACClockDivider(uint16_t divider, uint16_t card);
PELMOR_API QMX_RESULT QMX_SetDACOutput(float volts, uint16_t channel, uint16_t card);
PELMOR_API QMX_RESULT QMX_SetDACTriggerOutput(float volts, uint16_t channel, uint16_t card);
PELMOR_API QMX_RESULT QMX_SetDACTriggerSource(uint32_t source, uint16_t channel, uint16_t card);
PELMOR_API QMX_RESULT QMX_EnableDACTriggerMode(uint16_t channel, uint16_t card);
PELMOR_API QMX_RESULT QMX_DisableDACTriggerMode(uint16_t channel, uint16_t card);
PELMOR_API QMX_RESULT QMX_StartDACConv(uint16_t card);
PELMOR_API QMX_RESULT QMX_StopDACConv(uint16_t card);
PELMOR_API QMX_RESULT QMX_SetADCClockDivider(uint16_t divider, uint16_t card);
PELMOR_API QMX_RESULT QMX_SetADCConvType(uint16_t type, uint16_t channel, uint16_t card);
PELMOR_API QMX_RESULT QMX_GetADCConvType(uint16_t* type, uint16_t channel, uint16_t card);
PELMOR_API QMX_RESULT QMX_SetADCConvMode(uint16_t mode, uint16_t card);
PELMOR_API QMX_RESULT QMX_GetADCInput(float* volts, uint16_t channel, uint16_t card);
PELMOR_API QMX_RESULT QMX_SetADCSingleChannel(uint16_t channel, uint16_t card);
PELMOR_API QMX_RESULT QMX_GetADCWorkStatus(uint16_t* status, uint16_t card);
PELMOR_API QMX_RESULT QMX_EnableADCConvTrigger(uint16_t card);
PELMOR_API QMX_RESULT QMX_DisableADCConvTrigger(uint16_t card);
PELMOR_API QMX_RESULT QMX_SetADCTagChannel(uint16_t channel, uint16_t card);
PELMOR_API QMX_RESULT QMX_EnableADCTagTrigger(uint16_t card);
PELMOR_API QMX_RESULT QMX_DisableADCTagTrigger(uint16_t card);
PELMOR_API QMX_RESULT QMX_SetADCCompMask(uint16_t mask, uint16_t card);
PELMOR_API QMX_RESULT QMX_SetADCCompType(uint16_t type, uint16_t channel, uint16_t card);
PELMOR_API QMX_RESULT QMX_SetADCCompValue(float volts, uint16_t channel, uint16_t card);
PELMOR_API QMX_RESULT QMX_GetADCCompValue(float* volts, uint16_t channel, uint16_t card);
PELMOR_API QMX_RESULT QMX_EnableADCCompTrigger(uint16_t channel, uint16_t card);
PELMOR_API QMX_RESULT QMX_DisableADCCompTrigger(uint16_t channel, uint16_t card);
PELMOR_API QMX_RESULT QMX_EnableADCConvChannel(uint16_t channel, uint16_t card);
PELMOR_API QMX_RESULT QMX_DisableADCConvChannel(uint16_t channel, uint16_t card);
PELMOR_API QMX_RESULT QMX_StartADCConv(uint16_t card);
PELMOR_API QMX_RESULT QMX_StopADCConv(uint16_t card);
PELMOR_API QMX_RESULT QMX_SetRIOClockDivider(uint16_t divider, uint16_t set, uint16_t card);
PELMOR_API QMX_RESULT QMX_EnableRIOSetControl(uint16_t set, uint16_t card);
PELMOR_API QMX_RESULT QMX_DisableRIOSetControl(uint16_t set, uint16_t card);
PELMOR_API QMX_RESULT QMX_EnableRIOSlaveControl(uint16_t set, uint16_t card);
PELMOR_API QMX_RESULT QMX_DisableRIOSlaveControl(uint16_t set, uint16_t card);
PELMOR_API QMX_RESULT QMX_GetRIOTransStatus(uint16_t* status, uint16_t set, uint16_t card);
PELMOR_API QMX_RESULT QMX_GetRIOMasterStatus(uint16_t* status, uint16_t set, uint16_t card);
PELMOR_API QMX_RESULT QMX_GetRIOSlaveStatus(uint16_t* status, uint16_t set, uint16_t card);
PELMOR_API QMX_RESULT QMX_GetRIOInputValue(uint16_t* value, uint16_t set, uint16_t word, uint16_t card);
PELMOR_API QMX_RESULT QMX_SetRIOOutputValue(uint16_t value, uint16_t set, uint16_t word, uint16_t card);
PELMOR_API QMX_RESULT QMX_SetRIOTransError(uint16_t count, uint16_t set, uint16_t card);
PELMOR_API QMX_RESULT QMX_SetRIOTriggerType(uint16_t type, uint16_t set, uint16_t input, uint16_t card);
PELMOR_API QMX_RESULT QMX_EnableRIOInputTrigger(uint16_t set, uint16_t input, uint16_t card);
PELMOR_API QMX_RESULT QMX_DisableRIOInputTrigger(uint16_t set, uint16_t input, uint16_t card);
PELMOR_API QMX_RESULT QMX_EnableRIOTransTrigger(uint16_t set, uint16_t card);
PELMOR_API QMX_RESULT QMX_DisableRIOTransTrigger(uint16_t set, uint16_t card);

/* ---- position here, pitch compensation, position loop, in position ----- */
PELMOR_API QMX_RESULT QMX_SetPosHere(uint16_t axis, uint16_t group); /* 1 when done */
PELMOR_API QMX_RESULT QMX_DefinePosHere(uint16_t group);
PELMOR_API QMX_RESULT QMX_SetCompParam(COMP_PARAM* record, uint16_t axis, uint16_t card);
PELMOR_API QMX_RESULT QMX_UpdateCompParam(void);
PELMOR_API QMX_RESULT QMX_SetPGain(uint16_t x, uint16_t y, uint16_t z, uint16_t u, uint16_t v, uint16_t w,
                                   uint16_t card);
PELMOR_API QMX_RESULT QMX_GetPGain(uint16_t* x, uint16_t* y, uint16_t* z, uint16_t* u, uint16_t* v, uint16_t* w,
                                   uint16_t card);
PELMOR_API QMX_RESULT QMX_GetErrorCount(int32_t* x, int32_t* y, int32_t* z, int32_t* u, int32_t* v, int32_t* w,
                                        uint16_t card);
PELMOR_API QMX_RESULT QMX_SetInPosCheckTime(uint16_t cycles, uint16_t group);
PELMOR_API QMX_RESULT QMX_EnableInPos(uint16_t group);
PELMOR_API QMX_RESULT QMX_DisableInPos(uint16_t group);
PELMOR_API QMX_RESULT QMX_SetInPosTolerance(uint16_t x, uint16_t y, uint16_t z, uint16_t u, uint16_t v, uint16_t w,
                                            uint16_t group);
PELMOR_API QMX_RESULT QMX_GetInPosTolerance(uint16_t* x, uint16_t* y, uint16_t* z, uint16_t* u, uint16_t* v,
                                            uint16_t* w, uint16_t group);
PELMOR_API QMX_RESULT QMX_GetInPosStatus(uint8_t* x, uint8_t* y, uint8_t* z, uint8_t* u, uint8_t* v, uint8_t* w,
                                         uint16_t group); /* 255 in position */
PELMOR_API QMX_RESULT QMX_GetInPosStableTime(uint16_t group);

/* ---- layout checks ------------------------------------------------------ */
#ifdef __cplusplus
#define PELMOR_LAYOUT(cond) static_assert(cond, #cond)
#else
#define PELMOR_LAYOUT(cond) _Static_assert(cond, #cond)
#endif

PELMOR_LAYOUT(sizeof(QUEUED_COMMAND) == 192);
PELMOR_LAYOUT(offsetof(QUEUED_COMMAND, bAccType) == 2);
PELMOR_LAYOUT(offsetof(QUEUED_COMMAND, bDecType) == 8);
PELMOR_LAYOUT(offsetof(QUEUED_COMMAND, nAccSteps) == 16);
PELMOR_LAYOUT(offsetof(QUEUED_COMMAND, nDecSteps) == 40);
PELMOR_LAYOUT(offsetof(QUEUED_COMMAND, dfSpeed) == 64);
PELMOR_LAYOUT(offsetof(QUEUED_COMMAND, nIndex) == 72);
PELMOR_LAYOUT(offsetof(QUEUED_COMMAND, wSubCode) == 80);
PELMOR_LAYOUT(offsetof(QUEUED_COMMAND, dfTarget) == 88);
PELMOR_LAYOUT(offsetof(QUEUED_COMMAND, dfCentre) == 136);
PELMOR_LAYOUT(offsetof(QUEUED_COMMAND, geometry.dfVia) == 160);
PELMOR_LAYOUT(offsetof(QUEUED_COMMAND, geometry.helix.nHelixDir) == 160);
PELMOR_LAYOUT(offsetof(QUEUED_COMMAND, geometry.helix.wHelixPlane) == 164);
PELMOR_LAYOUT(offsetof(QUEUED_COMMAND, geometry.helix.dfHelixPitch) == 168);
PELMOR_LAYOUT(offsetof(QUEUED_COMMAND, nDirection) == 184);
PELMOR_LAYOUT(offsetof(QUEUED_COMMAND, wPlane) == 188);

PELMOR_LAYOUT(sizeof(MOTION_CONFIG) == 32);
PELMOR_LAYOUT(offsetof(MOTION_CONFIG, dfAccTime) == 8);
PELMOR_LAYOUT(sizeof(PTP_MOTION_CONFIG) == 120);
PELMOR_LAYOUT(offsetof(PTP_MOTION_CONFIG, dfAccTime) == 16);
PELMOR_LAYOUT(offsetof(PTP_MOTION_CONFIG, dfSpeedRatio) == 112);

PELMOR_LAYOUT(sizeof(LIO_EX_FLAGS) == 8);
PELMOR_LAYOUT(sizeof(RIO_EX_FLAGS) == 10);
PELMOR_LAYOUT(sizeof(ENC_EX_FLAGS) == 12);

#undef PELMOR_LAYOUT

#endif /* PELMOR_H */
