/*
 * Records both motion command library builds exchange with their callers:
 * axis records, home and encoder set-up, card list, group table, the current
 * command and the pitch-compensation table. Both chief headers include this
 * one, so the layouts are defined once. Little-endian, natural alignment;
 * the static assertions at the end fix every offset. Usable from C and C++.
 */
#ifndef MOTION_RECORDS_H
#define MOTION_RECORDS_H

#include <stddef.h>
#include <stdint.h>

/* ---- capacities ------------------------------------------------------- */
#define QMX_MAX_CARDS 12
#define QMX_CHANNELS_PER_CARD 6
#define QMX_MAX_GROUPS 72
#define QMX_AXES_PER_GROUP 6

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

/* ---- layout checks ----------------------------------------------------- */
#ifdef __cplusplus
#define MOTION_RECORD_LAYOUT(cond) static_assert(cond, #cond)
#else
#define MOTION_RECORD_LAYOUT(cond) _Static_assert(cond, #cond)
#endif

MOTION_RECORD_LAYOUT(sizeof(HOME_CONFIG) == 16);
MOTION_RECORD_LAYOUT(offsetof(HOME_CONFIG, dfOffset) == 8);
MOTION_RECORD_LAYOUT(sizeof(ENCODER_CONFIG) == 12);
MOTION_RECORD_LAYOUT(offsetof(ENCODER_CONFIG, wInputRate) == 10);

MOTION_RECORD_LAYOUT(sizeof(MACH_PARAM) == 104);
MOTION_RECORD_LAYOUT(offsetof(MACH_PARAM, dwPPR) == 4);
MOTION_RECORD_LAYOUT(offsetof(MACH_PARAM, dfPitch) == 8);
MOTION_RECORD_LAYOUT(offsetof(MACH_PARAM, dfLowLimitMargin) == 48);
MOTION_RECORD_LAYOUT(offsetof(MACH_PARAM, wPulseMode) == 56);
MOTION_RECORD_LAYOUT(offsetof(MACH_PARAM, wCommandMode) == 60);
MOTION_RECORD_LAYOUT(offsetof(MACH_PARAM, HomeConfig) == 64);
MOTION_RECORD_LAYOUT(offsetof(MACH_PARAM, EncoderConfig) == 80);
MOTION_RECORD_LAYOUT(offsetof(MACH_PARAM, wOverTravelUpSensorMode) == 96);
MOTION_RECORD_LAYOUT(offsetof(MACH_PARAM, wOverTravelDownSensorMode) == 98);

MOTION_RECORD_LAYOUT(offsetof(MAC_PARAM, wCommandMode) == 60);
MOTION_RECORD_LAYOUT(offsetof(MAC_PARAM, wOverTravelUpSensorMode) == 64);
MOTION_RECORD_LAYOUT(offsetof(MAC_PARAM, wOverTravelDownSensorMode) == 66);

MOTION_RECORD_LAYOUT(sizeof(HOME_PARAM) == 56);
MOTION_RECORD_LAYOUT(offsetof(HOME_PARAM, nIndexSkip) == 8);
MOTION_RECORD_LAYOUT(offsetof(HOME_PARAM, dfAccTime) == 16);
MOTION_RECORD_LAYOUT(offsetof(HOME_PARAM, dfLeaveSpeed) == 40);
MOTION_RECORD_LAYOUT(offsetof(HOME_PARAM, dfOffset) == 48);

MOTION_RECORD_LAYOUT(sizeof(CARD_CONFIG) == 8);
MOTION_RECORD_LAYOUT(offsetof(CARD_CONFIG, wIRQ) == 4);

MOTION_RECORD_LAYOUT(sizeof(CUR_COMMAND) == 64);
MOTION_RECORD_LAYOUT(offsetof(CUR_COMMAND, dfFeedSpeed) == 8);
MOTION_RECORD_LAYOUT(offsetof(CUR_COMMAND, dfTarget) == 16);

MOTION_RECORD_LAYOUT(sizeof(GROUP_CONFIG) == 2304);
MOTION_RECORD_LAYOUT(offsetof(GROUP_CONFIG, group) == 288);
MOTION_RECORD_LAYOUT(offsetof(GROUP_CONFIG, group[1].card) == 288 + 28);
MOTION_RECORD_LAYOUT(offsetof(GROUP_CONFIG, group[0].channel) == 292);

MOTION_RECORD_LAYOUT(sizeof(COMP_PARAM) == 2056);
MOTION_RECORD_LAYOUT(offsetof(COMP_PARAM, originIndex) == 4);
MOTION_RECORD_LAYOUT(offsetof(COMP_PARAM, forward) == 8);
MOTION_RECORD_LAYOUT(offsetof(COMP_PARAM, backward) == 1032);

#undef MOTION_RECORD_LAYOUT

#endif /* MOTION_RECORDS_H */
