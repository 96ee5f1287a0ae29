/*
 * QMXLPCI_50: motion command library for Marvek PCI motion cards.
 *
 * The exported interface and the records it exchanges with its callers.
 * Every record is little-endian with natural alignment; the layouts are part
 * of the interface and are fixed by the static assertions at the end.
 * Usable from C and C++.
 */
#ifndef QMXLPCI_50_H
#define QMXLPCI_50_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
#define QMX_EXTERN_C extern "C"
#else
#define QMX_EXTERN_C
#endif
#define QMX_API QMX_EXTERN_C __attribute__((visibility("default")))

/* ---- capacities ------------------------------------------------------- */
#define QMX_MAX_CARDS 12
#define QMX_CHANNELS_PER_CARD 6
#define QMX_MAX_GROUPS 72
#define QMX_AXES_PER_GROUP 6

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

typedef struct HOME_CONFIG {
  uint16_t wType;       /* home mode 0-16 */
  uint16_t wPhase0Dir;  /* direction while finding the home */
  uint16_t wPhase1Dir;  /* direction while leaving it */
  uint16_t wSensorMode; /* home sensor logic */
  double dfOffset;      /* home offset, machine units */
} HOME_CONFIG;

typedef struct ENCODER_CONFIG {
  uint16_t wType; /* input format 0-3 */
  uint16_t wAInverse;
  uint16_t wBInverse;
  uint16_t wCInverse;
  uint16_t wABSwap;
  uint16_t wInputRate; /* 1, 2 or 4 */
} ENCODER_CONFIG;

typedef struct MACH_PARAM {
  uint16_t wDirection;
  uint16_t wRPM;
  uint32_t dwPPR;
  double dfPitch;
  double dfGearRatio;
  double dfHighLimit;
  double dfLowimit;
  double dfHighLimitMargin;
  double dfLowLimitMargin;
  uint16_t wPulseMode;
  uint16_t wPulseWidth;
  uint16_t wCommandMode;
  uint16_t wPadding0;
  HOME_CONFIG HomeConfig;
  ENCODER_CONFIG EncoderConfig;
  uint16_t wPadding1[2];
  uint16_t wOverTravelUpSensorMode;
  uint16_t wOverTravelDownSensorMode;
  uint16_t wPadding2[2];
} MACH_PARAM;

typedef struct MAC_PARAM {
  uint16_t wDirection;
  uint16_t wRPM;
  uint32_t dwPPR;
  double dfPitch;
  double dfGearRatio;
  double dfHighLimit;
  double dfLowimit;
  double dfHighLimitMargin;
  double dfLowLimitMargin;
  uint16_t wPulseMode;
  uint16_t wPulseWidth;
  uint16_t wCommandMode;
  uint16_t wPadding0;
  uint16_t wOverTravelUpSensorMode;
  uint16_t wOverTravelDownSensorMode;
} MAC_PARAM;

typedef struct HOME_PARAM {
  uint16_t wType;
  uint16_t wPhase0Dir;
  uint16_t wSensorMode;
  uint16_t wPadding0;
  int32_t nIndexSkip;
  int32_t nPadding1;
  double dfAccTime;
  double dfDecTime;
  double dfFindSpeed;
  double dfLeaveSpeed;
  double dfOffset;
} HOME_PARAM;

typedef struct CARD_CONFIG {
  uint16_t wCardType; /* QMX_CARD_... */
  uint16_t wAddress;
  uint16_t wIRQ;
  uint16_t wReserved;
} CARD_CONFIG;

typedef struct CUR_COMMAND {
  int32_t nType; /* 0 jog/point-to-point, 1 line, 2-3 arc, 4-5 helix, 6 dwell, 7-10 switches, -1 other */
  int32_t nCommandIndex;
  double dfFeedSpeed;
  double dfTarget[6];
} CUR_COMMAND;

typedef struct GROUP_CONFIG {
  int32_t state[QMX_MAX_GROUPS]; /* 0 = group defined, -1 = free */
  struct {
    int32_t card;
    int32_t channel[QMX_AXES_PER_GROUP]; /* -1 for an unused axis */
  } group[QMX_MAX_GROUPS];
} GROUP_CONFIG;

typedef struct COMP_PARAM {
  int32_t interval;     /* pulses between table points; 0 switches compensation off */
  uint16_t originIndex; /* table point at pulse position 0 */
  uint16_t reserved;
  int32_t forward[256];
  int32_t backward[256];
} COMP_PARAM;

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

/* ---- layout checks ----------------------------------------------------- */
#ifdef __cplusplus
#define QMX_LAYOUT(cond) static_assert(cond, #cond)
#else
#define QMX_LAYOUT(cond) _Static_assert(cond, #cond)
#endif

QMX_LAYOUT(sizeof(HOME_CONFIG) == 16);
QMX_LAYOUT(offsetof(HOME_CONFIG, dfOffset) == 8);
QMX_LAYOUT(sizeof(ENCODER_CONFIG) == 12);
QMX_LAYOUT(offsetof(ENCODER_CONFIG, wInputRate) == 10);

QMX_LAYOUT(sizeof(MACH_PARAM) == 104);
QMX_LAYOUT(offsetof(MACH_PARAM, dwPPR) == 4);
QMX_LAYOUT(offsetof(MACH_PARAM, dfPitch) == 8);
QMX_LAYOUT(offsetof(MACH_PARAM, dfLowLimitMargin) == 48);
QMX_LAYOUT(offsetof(MACH_PARAM, wPulseMode) == 56);
QMX_LAYOUT(offsetof(MACH_PARAM, wCommandMode) == 60);
QMX_LAYOUT(offsetof(MACH_PARAM, HomeConfig) == 64);
QMX_LAYOUT(offsetof(MACH_PARAM, EncoderConfig) == 80);
QMX_LAYOUT(offsetof(MACH_PARAM, wOverTravelUpSensorMode) == 96);
QMX_LAYOUT(offsetof(MACH_PARAM, wOverTravelDownSensorMode) == 98);

QMX_LAYOUT(offsetof(MAC_PARAM, wCommandMode) == 60);
QMX_LAYOUT(offsetof(MAC_PARAM, wOverTravelUpSensorMode) == 64);
QMX_LAYOUT(offsetof(MAC_PARAM, wOverTravelDownSensorMode) == 66);

QMX_LAYOUT(sizeof(HOME_PARAM) == 56);
QMX_LAYOUT(offsetof(HOME_PARAM, nIndexSkip) == 8);
QMX_LAYOUT(offsetof(HOME_PARAM, dfAccTime) == 16);
QMX_LAYOUT(offsetof(HOME_PARAM, dfLeaveSpeed) == 40);
QMX_LAYOUT(offsetof(HOME_PARAM, dfOffset) == 48);

QMX_LAYOUT(sizeof(CARD_CONFIG) == 8);
QMX_LAYOUT(offsetof(CARD_CONFIG, wIRQ) == 4);

QMX_LAYOUT(sizeof(CUR_COMMAND) == 64);
QMX_LAYOUT(offsetof(CUR_COMMAND, dfFeedSpeed) == 8);
QMX_LAYOUT(offsetof(CUR_COMMAND, dfTarget) == 16);

QMX_LAYOUT(sizeof(GROUP_CONFIG) == 2304);
QMX_LAYOUT(offsetof(GROUP_CONFIG, group) == 288);
QMX_LAYOUT(offsetof(GROUP_CONFIG, group[1].card) == 288 + 28);
QMX_LAYOUT(offsetof(GROUP_CONFIG, group[0].channel) == 292);

QMX_LAYOUT(sizeof(COMP_PARAM) == 2056);
QMX_LAYOUT(offsetof(COMP_PARAM, originIndex) == 4);
QMX_LAYOUT(offsetof(COMP_PARAM, forward) == 8);
QMX_LAYOUT(offsetof(COMP_PARAM, backward) == 1032);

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
