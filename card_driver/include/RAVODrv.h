/*
 * RAVODrv: register-level access to Marvek PCI motion cards (four-axis model,
 * PCI 16A4:4000, and six-axis model, PCI 16A4:6000).
 *
 * Every function that acts on a card takes the card index (0-11) last. The
 * index is both the slot of the card and its ordinal among the installed
 * cards of the model that the init call names.
 *
 * Results: 1 when done, 0 when the card is not open or an argument is out of
 * range (nothing is written then), except RAVO_GetIntSource (1 only while an
 * interrupt source is pending), RAVO_DDA_AuxSetTime (the cycle time set, 0.0
 * on failure), RAVO_GetVersion (length of the version text),
 * RAVO_SetISRFunction (no result) and RAVO_Init (always 0). Values come back
 * through pointer arguments and are written only on success.
 *
 * Module callbacks run on the card's own interrupt thread. A callback may call
 * any function of this library; RAVO_Close of its own card returns 0 there.
 */
#ifndef RAVODRV_H
#define RAVODRV_H

#ifdef __cplusplus
extern "C" {
#endif

/* Interrupt-condition flag arrays: one byte (0 or 1) per condition bit. They
 * belong to the library and are valid only while the callback runs. */
typedef char RAVO_INT_SOURCE[9];         /* DDA, ENC012, ENC345, ENC678, RIO0, RIO1, ADC, LIO, PCL */
/* The query calls take a plain char* without a length, so declare the buffer with the matching
   type from this group. Entries are the numbers 0 and 1, not the characters '0' and '1'; entry 6
   here is the cycle. */
typedef char RAVO_DDA_INT_CONDITION[7];  /* FIFO stock of axes 0-5, cycle */
/* Shared by the three encoder groups, with entries counted from the group's first channel. For
   ENC345, entry 1 is the compare of channel 4 and entry 4 its index latch; for ENC678, entry 5 is
   the index latch of channel 8. */
typedef char RAVO_ENC_INT_CONDITION[6];  /* 0-2 compare, 3-5 index latch of the group's channels */
/* Serves both remote sets. Entry 12 is the transmission, after inputs 0 to 11. */
typedef char RAVO_RIO_INT_CONDITION[13]; /* twelve inputs, transmission */
/* Entry 0 is the conversion, entry 1 the tag, and the compare of channel n is entry 2 + n, so
   channel 7 ends the array at entry 9. */
typedef char RAVO_ADC_INT_CONDITION[10]; /* conversion, tag, compare of channels 0-7 */
/* The fifteen input entries match in number the inputs that can be enabled below: eight LDI inputs
   and seven DFI inputs. */
typedef char RAVO_LIO_INT_CONDITION[16]; /* 0-14 local inputs, 15 local timer */
typedef char RAVO_PCL_INT_CONDITION[6];  /* error-counter overflow of axes 0-5 */

/* A module callback: receives the module's flag array; a null entry means none. */
typedef void (*RAVO_ISR_FUNCTION)(char* flags);

/* ---- Card lifecycle ---------------------------------------------------- */

int RAVO4000_Init(RAVO_ISR_FUNCTION dda, RAVO_ISR_FUNCTION enc012, RAVO_ISR_FUNCTION enc345,
                  RAVO_ISR_FUNCTION enc678, RAVO_ISR_FUNCTION rio0, RAVO_ISR_FUNCTION rio1,
                  RAVO_ISR_FUNCTION adc, RAVO_ISR_FUNCTION lio, RAVO_ISR_FUNCTION pcl,
                  unsigned short card);
/* The nine callbacks have the same type, so the compiler does not notice two that are swapped.
   Their order is that of the RAVO_INT_SOURCE entries. Indexes count from 0: card 2 here means the
   third installed six-axis card. */
int RAVO6000_Init(RAVO_ISR_FUNCTION dda, RAVO_ISR_FUNCTION enc012, RAVO_ISR_FUNCTION enc345,
                  RAVO_ISR_FUNCTION enc678, RAVO_ISR_FUNCTION rio0, RAVO_ISR_FUNCTION rio1,
                  RAVO_ISR_FUNCTION adc, RAVO_ISR_FUNCTION lio, RAVO_ISR_FUNCTION pcl,
                  unsigned short card);
/* Older entry names of the two init calls. */
int DUVRA4000_Init(RAVO_ISR_FUNCTION dda, RAVO_ISR_FUNCTION enc012, RAVO_ISR_FUNCTION enc345,
                   RAVO_ISR_FUNCTION enc678, RAVO_ISR_FUNCTION rio0, RAVO_ISR_FUNCTION rio1,
                   RAVO_ISR_FUNCTION adc, RAVO_ISR_FUNCTION lio, RAVO_ISR_FUNCTION pcl,
                   unsigned short card);
/* Takes the same arguments in the same order as RAVO6000_Init, so a caller can change the name and
   leave the argument list alone. */
int DUVRA6000_Init(RAVO_ISR_FUNCTION dda, RAVO_ISR_FUNCTION enc012, RAVO_ISR_FUNCTION enc345,
                   RAVO_ISR_FUNCTION enc678, RAVO_ISR_FUNCTION rio0, RAVO_ISR_FUNCTION rio1,
                   RAVO_ISR_FUNCTION adc, RAVO_ISR_FUNCTION lio, RAVO_ISR_FUNCTION pcl,
                   unsigned short card);
/* Opens nothing; always 0. */
int RAVO_Init(RAVO_ISR_FUNCTION dda, RAVO_ISR_FUNCTION enc012, RAVO_ISR_FUNCTION enc345,
              RAVO_ISR_FUNCTION enc678, RAVO_ISR_FUNCTION rio0, RAVO_ISR_FUNCTION rio1,
              RAVO_ISR_FUNCTION adc, RAVO_ISR_FUNCTION lio, RAVO_ISR_FUNCTION pcl,
              unsigned short card);
/* A callback that wants its own card closed has to leave that to another thread, because the call
   returns 0 on the card's interrupt thread. */
int RAVO_Close(unsigned short card);
/* Modules count from 1, unlike the card, axis and channel numbers, so module 0 is refused with 0. */
int RAVO_ResetModule(unsigned short module, unsigned short card); /* module 1-10 */
/* The accepted numbers form a list and not a range: 9 lies between two of them and still returns
   0. */
int RAVO_SetIRQNo(unsigned short irq, unsigned short card);       /* 3, 5, 7, 10, 11, 12, 15 */
/* Writes "4.01" (buffer of at least 5 bytes); returns 4. Needs no card. */
int RAVO_GetVersion(char* buffer);

/* ---- Interrupt source and conditions ----------------------------------- */

int RAVO_GetIntSource(char* flags, unsigned short card);           /* RAVO_INT_SOURCE */
/* Fills an array owned by the caller, which may therefore keep it, unlike the array handed to a
   callback. On a 0 result the array is left as it was, so test the result before reading the
   flags. */
int RAVO_DDA_GetIntCondition(char* flags, unsigned short card);    /* RAVO_DDA_INT_CONDITION */
int RAVO_ENC012_GetIntCondition(char* flags, unsigned short card); /* RAVO_ENC_INT_CONDITION */
/* Entry 0 stands for channel 3 here and for channel 6 in the ENC678 call: add the group's first
   channel to get the channel number. */
int RAVO_ENC345_GetIntCondition(char* flags, unsigned short card);
int RAVO_ENC678_GetIntCondition(char* flags, unsigned short card);
int RAVO_RIO0_GetIntCondition(char* flags, unsigned short card);   /* RAVO_RIO_INT_CONDITION */
int RAVO_RIO1_GetIntCondition(char* flags, unsigned short card);
/* Needs ten bytes, more than the DDA and encoder arrays, so a buffer sized for those would be
   overrun. */
int RAVO_ADC_GetIntCondition(char* flags, unsigned short card);    /* RAVO_ADC_INT_CONDITION */
/* At sixteen bytes this is the longest of the condition arrays. */
int RAVO_LIO_GetIntCondition(char* flags, unsigned short card);    /* RAVO_LIO_INT_CONDITION */
int RAVO_PCL_GetIntCondition(char* flags, unsigned short card);    /* RAVO_PCL_INT_CONDITION */
/* Kept for old callers: the values are stored for a closed card and never used. */
void RAVO_SetISRFunction(unsigned int v0, unsigned int v1, unsigned int v2, unsigned int v3,
                         unsigned int v4, unsigned short card);

/* ---- Pulse generator (DDA), axis 0-5 ------------------------------------ */

int RAVO_DDA_SendPulse(unsigned short axis, int pulses, unsigned short card); /* -32767..32767 */
int RAVO_DDA_GetCurrentCmd(unsigned short axis, int* value, unsigned short card);
/* The result tells whether the state was read, not what it is: 1 means done, and the answer is in
   *full. The same holds for the other calls that return a state through a pointer. */
int RAVO_DDA_CheckFIFOFull(unsigned short axis, short* full, unsigned short card);
int RAVO_DDA_CheckFIFOEmpty(unsigned short axis, short* empty, unsigned short card);
int RAVO_DDA_GetStockCount(unsigned short axis, short* count, unsigned short card);
/* Takes no axis and so addresses the card as a whole, unlike RAVO_DDA_EraseFIFOCmd further down. */
int RAVO_DDA_ShiftOutFIFOCmd(unsigned short card);
/* Swapping the two outputs and inverting A or B are separate settings with a pair of calls each;
   switching one off leaves the others to their own calls. */
int RAVO_DDA_EnableOutABSwap(unsigned short axis, unsigned short card);
int RAVO_DDA_DisableOutABSwap(unsigned short axis, unsigned short card);
int RAVO_DDA_EnableOutAInverse(unsigned short axis, unsigned short card);
int RAVO_DDA_DisableOutAInverse(unsigned short axis, unsigned short card);
int RAVO_DDA_EnableOutBInverse(unsigned short axis, unsigned short card);
int RAVO_DDA_DisableOutBInverse(unsigned short axis, unsigned short card);
int RAVO_DDA_SetOutputFormat(unsigned short axis, unsigned short format, unsigned short card); /* 0-3 */
/* The range starts at 1, so a width of 0 returns 0 and writes nothing, as does 2048. */
int RAVO_DDA_SetPulseWidth(unsigned short axis, unsigned short width, unsigned short card);   /* 1-2047 */
int RAVO_DDA_EnableOutputChannel(unsigned short axis, unsigned short card);
int RAVO_DDA_DisableOutputChannel(unsigned short axis, unsigned short card);
/* The condition is reported in the entry of RAVO_DDA_INT_CONDITION numbered like the axis: axis 2
   sets entry 2. */
int RAVO_DDA_EnableStockInt(unsigned short axis, unsigned short card);
int RAVO_DDA_DisableStockInt(unsigned short axis, unsigned short card);
/* One interrupt for the card, reported in entry 6 after the six axes. */
int RAVO_DDA_EnableCycleInt(unsigned short card);
int RAVO_DDA_DisableCycleInt(unsigned short card);
int RAVO_DDA_StartEngine(unsigned short card);
int RAVO_DDA_StopEngine(unsigned short card);
int RAVO_DDA_EnableEmgcStop(unsigned short card);
int RAVO_DDA_DisableEmgcStop(unsigned short card);
int RAVO_DDA_SetClockDivider(unsigned short divider, unsigned short card); /* 0-4095 */
int RAVO_DDA_SetBitLength(unsigned short code, unsigned short card);       /* 0-5 */
/* Cycle time in ms with bit-length code 0-5; AuxSetTime returns the time really set. */
int RAVO_DDA_SetTime(float time_ms, unsigned short code, unsigned short card);
/* Returns a time, not the usual 1 or 0. Test for 0.0 to detect failure, and use the returned value
   in place of the requested one in later calculations. */
float RAVO_DDA_AuxSetTime(float time_ms, unsigned short code, unsigned short card);
int RAVO_DDA_GetTime(float* time_ms, unsigned short card);
/* Has no axis argument, so one number serves the card, while the stock interrupt is enabled per
   axis. */
int RAVO_DDA_SetMinStockNo(unsigned short number, unsigned short card); /* 0-63 */
int RAVO_DDA_EraseFIFOCmd(unsigned short axis, unsigned short value, unsigned short card);
/* The upper limit is 256 inclusive, one more than a byte holds, so a caller must not narrow the
   divider to 8 bits. */
int RAVO_DDA_SetPulseDivider(unsigned short axis, unsigned short divider, unsigned short card); /* 0-256 */
int RAVO_DDA_ClearPulseDivider(unsigned short axis, unsigned short card);
int RAVO_DDA_EnablePulseCounter(unsigned short axis, unsigned short card);
int RAVO_DDA_DisablePulseCounter(unsigned short axis, unsigned short card);
int RAVO_DDA_ClearPulseCounter(unsigned short axis, unsigned short card);
int RAVO_DDA_GetOutputPulse(unsigned short axis, int* count, unsigned short card);

/* ---- Encoders, channel 0-8 ---------------------------------------------- */

int RAVO_ENC_GetValue(unsigned short channel, int* value, unsigned short card);
/* Gives the latched value, a separate reading from the running one of RAVO_ENC_GetValue. The index
   latch has its own interrupt entry, 3 to 5 within the group. */
int RAVO_ENC_GetLatchValue(unsigned short channel, int* value, unsigned short card);
int RAVO_ENC_GetIndexStatus(unsigned short channel, short* status, unsigned short card);
int RAVO_ENC_SetCompValue(unsigned short channel, int value, unsigned short card);
int RAVO_ENC_SetInputRate(unsigned short channel, unsigned short rate, unsigned short card); /* 0-3 */
int RAVO_ENC_GetInputRate(unsigned short channel, short* rate, unsigned short card);
int RAVO_ENC_SetInputType(unsigned short channel, unsigned short type, unsigned short card); /* 0-3 */
int RAVO_ENC_GetInputType(unsigned short channel, short* type, unsigned short card);
int RAVO_ENC_EnableInAInverse(unsigned short channel, unsigned short card);
int RAVO_ENC_DisableInAInverse(unsigned short channel, unsigned short card);
int RAVO_ENC_EnableInBInverse(unsigned short channel, unsigned short card);
int RAVO_ENC_DisableInBInverse(unsigned short channel, unsigned short card);
int RAVO_ENC_EnableInCInverse(unsigned short channel, unsigned short card);
int RAVO_ENC_DisableInCInverse(unsigned short channel, unsigned short card);
int RAVO_ENC_EnableInABSwap(unsigned short channel, unsigned short card);
int RAVO_ENC_DisableInABSwap(unsigned short channel, unsigned short card);
int RAVO_ENC_SetTrigMode(unsigned short channel, unsigned short mode, unsigned short card);     /* 0-1 */
/* Accepts 0x0000 to 0x7FFF; a source with bit 15 set returns 0 and leaves the register alone. */
int RAVO_ENC_SetTrigSource(unsigned short channel, unsigned short source, unsigned short card); /* bit 15 clear */
/* The channel decides which callback hears of it. Channel 4 belongs to the enc345 callback, where
   the index latch is entry 3 + (4 - 3) = 4. */
int RAVO_ENC_EnableIndexInt(unsigned short channel, unsigned short card);
int RAVO_ENC_DisableIndexInt(unsigned short channel, unsigned short card);
/* Compare conditions take the first three entries of the group: channel 7 reaches the enc678
   callback as entry 7 - 6 = 1. */
int RAVO_ENC_EnableCompInt(unsigned short channel, unsigned short card);
int RAVO_ENC_DisableCompInt(unsigned short channel, unsigned short card);
int RAVO_ENC_SetFilterClock(unsigned short value, unsigned short card); /* 0-255 */
/* Starts and stops input for the card, since there is no channel argument; RAVO_ENC_ClearCounter
   below works on one channel. */
int RAVO_ENC_StartInput(unsigned short card);
int RAVO_ENC_StopInput(unsigned short card);
int RAVO_ENC_ClearCounter(unsigned short channel, unsigned short card);

/* ---- Local I/O, axis signals, timer and watchdog ----------------------- */

int RAVO_LIO_GetLDIInput(unsigned int* bits, unsigned short card); /* 28 inputs */
/* Bits 20 to 31 are masked off here. SOLQ_LIO_GetDFIInput returns the register without the mask. */
int RAVO_LIO_GetDFIInput(unsigned int* bits, unsigned short card); /* 20 inputs */
/* Takes the state of the 28 outputs in one word. This header declares no call that reads the word
   back, so a caller that wants to change one output has to keep the last word and pass it whole
   with that bit altered. */
int RAVO_LIO_SetLDOOutput(unsigned int bits, unsigned short card); /* 28 outputs */
/* Seven groups for 28 outputs make four outputs to a group. Enabling a group is separate from
   setting the output values. */
int RAVO_LIO_EnableLDOOutput(unsigned short group, unsigned short card);  /* 0-6 */
int RAVO_LIO_DisableLDOOutput(unsigned short group, unsigned short card);
/* Inputs 0 to 7 can be given an interrupt type, although 28 are readable. The type is 0 to 2, and
   enabling the interrupt is a call of its own. */
int RAVO_LIO_SetLDIIntType(unsigned short input, unsigned short type, unsigned short card); /* 0-7, 0-2 */
int RAVO_LIO_EnableLDIInt(unsigned short input, unsigned short card);
int RAVO_LIO_DisableLDIInt(unsigned short input, unsigned short card);
int RAVO_LIO_SetDFIIntType(unsigned short input, unsigned short type, unsigned short card); /* 0-6, 0-2 */
int RAVO_LIO_EnableDFIInt(unsigned short input, unsigned short card);
int RAVO_LIO_DisableDFIInt(unsigned short input, unsigned short card);
/* Enables the interrupt, reported as entry 15 of RAVO_LIO_INT_CONDITION. Running the timer is
   switched separately by RAVO_LIO_EnableTimer. */
int RAVO_LIO_EnableTimerInt(unsigned short card);
int RAVO_LIO_DisableTimerInt(unsigned short card);
/* The limit is 24 bits: 16777215 is accepted, 16777216 returns 0. */
int RAVO_LIO_SetTimer(unsigned int ticks, unsigned short card); /* 0-0xFFFFFF */
int RAVO_LIO_EnableTimer(unsigned short card);
int RAVO_LIO_DisableTimer(unsigned short card);
int RAVO_LIO_SetWDogTimer(unsigned short value, unsigned short card);
/* Limited to 24 bits and passed as unsigned int, whereas RAVO_LIO_SetWDogTimer takes a 16-bit
   value. */
int RAVO_LIO_SetWDogReset(unsigned int value, unsigned short card); /* 0-0xFFFFFF */
int RAVO_LIO_EnableWDogTimer(unsigned short card);
int RAVO_LIO_DisableWDogTimer(unsigned short card);
int RAVO_LIO_RefreshWDogTimer(unsigned short card);
int RAVO_LIO_GetOverTravelUp(unsigned short axis, short* state, unsigned short card);
int RAVO_LIO_GetOverTravelDown(unsigned short axis, short* state, unsigned short card);
int RAVO_LIO_GetHomeSensor(unsigned short axis, short* state, unsigned short card);
int RAVO_LIO_GetEmgcStopStatus(short* state, unsigned short card);
int RAVO_LIO_Get24VSensor(short* state, unsigned short card);
int RAVO_LIO_ServoOn(unsigned short axis, unsigned short card);
int RAVO_LIO_ServoOff(unsigned short axis, unsigned short card);
int RAVO_LIO_EnableInhibit(unsigned short axis, unsigned short card);
int RAVO_LIO_DisableInhibit(unsigned short axis, unsigned short card);
int RAVO_LIO_EnablePrdy(unsigned short card);
int RAVO_LIO_DisablePrdy(unsigned short card);
int RAVO_LIO_EnablePulseDAC(unsigned short card);
int RAVO_LIO_DisablePulseDAC(unsigned short card);
/* The same registers without masking: 32 inputs and outputs, eight groups. */
int SOLQ_LIO_GetLDIInput(unsigned int* bits, unsigned short card);
/* Bits above the 20 that RAVO_LIO_GetDFIInput reports may be set here, so mask the word before
   comparing the two. */
int SOLQ_LIO_GetDFIInput(unsigned int* bits, unsigned short card);
int SOLQ_LIO_SetLDOOutput(unsigned int bits, unsigned short card);
/* Group 7 is valid here and refused by RAVO_LIO_EnableLDOOutput: eight groups for 32 outputs,
   again four each. */
int SOLQ_LIO_EnableLDOOutput(unsigned short group, unsigned short card); /* 0-7 */
int SOLQ_LIO_DisableLDOOutput(unsigned short group, unsigned short card);

/* ---- Remote I/O, set 0-1 ------------------------------------------------ */

int RAVO_RIO_GetInputValue(unsigned short set, unsigned short port, unsigned short word, short* value,
                           unsigned short card);
/* Output words are unsigned, but the input call above delivers a signed short. An input word with
   bit 15 set arrives negative, 0xFFFF as -1, and needs a cast to unsigned short before it is
   compared with an output word. */
int RAVO_RIO_SetOutputValue(unsigned short set, unsigned short port, unsigned short word,
                            unsigned short value, unsigned short card);
/* This and the next three calls return their status through the pointer; a result of 1 says that
   the read was done, not that the link is in order. */
int RAVO_RIO_GetTransStatus(unsigned short set, short* status, unsigned short card);
int RAVO_RIO_GetMasterStatus(unsigned short set, short* status, unsigned short card);
int RAVO_RIO_GetSlaveStatus(unsigned short set, short* status, unsigned short card);
int RAVO_RIO_GetSlaveFail(unsigned short set, short* status, unsigned short card);
int RAVO_RIO_SetClockDivider(unsigned short set, unsigned short divider, unsigned short card);
int RAVO_RIO_SetIntType(unsigned short set, unsigned short type_register, unsigned short input,
                        unsigned short type, unsigned short card);
/* The interrupt is picked by the same pair of type register and input that RAVO_RIO_SetIntType
   takes, so keep both numbers together in the caller. */
int RAVO_RIO_EnableInputInt(unsigned short set, unsigned short type_register, unsigned short input,
                            unsigned short card);
int RAVO_RIO_DisableInputInt(unsigned short set, unsigned short type_register, unsigned short input,
                             unsigned short card);
int RAVO_RIO_SetTransError(unsigned short set, unsigned short count, unsigned short card); /* 0-15 */
int RAVO_RIO_EnableSetControl(unsigned short set, unsigned short card);
int RAVO_RIO_DisableSetControl(unsigned short set, unsigned short card);
int RAVO_RIO_EnableSlaveControl(unsigned short set, unsigned short slave, unsigned short card);
int RAVO_RIO_DisableSlaveControl(unsigned short set, unsigned short slave, unsigned short card);
/* Reported in entry 12 of the set's flag array, in the rio0 callback for set 0 and the rio1
   callback for set 1. */
int RAVO_RIO_EnableTransInt(unsigned short set, unsigned short card);
int RAVO_RIO_DisableTransInt(unsigned short set, unsigned short card);

/* ---- A/D converter, channel 0-7 ----------------------------------------- */

int RAVO_ADC_GetInput(unsigned short channel, float* volts, unsigned short card);
/* *status becomes 1 while the card's work bit is set and 0 otherwise. */
int RAVO_ADC_GetWorkStatus(short* status, unsigned short card);
/* The range follows the channel's conversion type: -10 to 10 V when bipolar, 0 to 20 V when
   unipolar. Set the type first; a value outside the range, or a NaN, returns 0 and keeps the old
   compare value. */
int RAVO_ADC_SetCompValue(unsigned short channel, float volts, unsigned short card);
/* Returns the value kept by the library after rounding to 12 bits, so it can differ slightly from
   the voltage set: 5 V comes back as about 4.995 V. */
int RAVO_ADC_GetCompValue(unsigned short channel, float* volts, unsigned short card);
int RAVO_ADC_SetCompType(unsigned short channel, unsigned short type, unsigned short card); /* 0-2 */
/* The compare type reaches the card while this interrupt is enabled. It may be set beforehand,
   since enabling sends the kept type and value together. */
int RAVO_ADC_EnableCompInt(unsigned short channel, unsigned short card);
int RAVO_ADC_DisableCompInt(unsigned short channel, unsigned short card);
int RAVO_ADC_SetCompMask(unsigned short mask, unsigned short card); /* 0-3 */
int RAVO_ADC_EnableConvInt(unsigned short card);
int RAVO_ADC_DisableConvInt(unsigned short card);
int RAVO_ADC_EnableTagInt(unsigned short card);
int RAVO_ADC_DisableTagInt(unsigned short card);
int RAVO_ADC_SetClockDivider(unsigned short divider, unsigned short card); /* 0-255 */
int RAVO_ADC_SetConvType(unsigned short channel, unsigned short type, unsigned short card); /* 0 bipolar, 1 unipolar */
/* Answers from the library's own copy and does not read the converter. */
int RAVO_ADC_GetConvType(unsigned short channel, short* type, unsigned short card);
int RAVO_ADC_EnableConvChannel(unsigned short channel, unsigned short card);
int RAVO_ADC_DisableConvChannel(unsigned short channel, unsigned short card);
int RAVO_ADC_SetConvMode(unsigned short mode, unsigned short card); /* 0-1 */
int RAVO_ADC_SetTagChannel(unsigned short channel, unsigned short card);
int RAVO_ADC_SetSingleChannel(unsigned short channel, unsigned short card);
/* Changes the start bit alone, so the mode, channel choices and compare mask set earlier stay in
   force. */
int RAVO_ADC_StartConv(unsigned short card);
int RAVO_ADC_StopConv(unsigned short card);

/* ---- D/A converter, channel 0-7 ----------------------------------------- */

int RAVO_DAC_SetOutput(unsigned short channel, float volts, unsigned short card);     /* -10..10 V */
/* Has the range of RAVO_DAC_SetOutput but is a separate setting; trigger mode is switched per
   channel by RAVO_DAC_EnableTrigMode. */
int RAVO_DAC_SetTrigOutput(unsigned short channel, float volts, unsigned short card); /* -10..10 V */
/* The source is a full unsigned int here, unlike the 16-bit source of RAVO_ENC_SetTrigSource, so
   do not share a narrower variable between them. */
int RAVO_DAC_SetTrigSource(unsigned short channel, unsigned int source, unsigned short card);
int RAVO_DAC_SetClockDivider(unsigned short divider, unsigned short card); /* 0-255 */
int RAVO_DAC_StartConv(unsigned short card);
int RAVO_DAC_StopConv(unsigned short card);
int RAVO_DAC_EnableTrigMode(unsigned short channel, unsigned short card);
int RAVO_DAC_DisableTrigMode(unsigned short channel, unsigned short card);
int RAVO_DAC_SetCmdSource(unsigned short channel, unsigned short source, unsigned short card); /* 0-1 */

/* ---- Position-loop error counters, axis 0-5 ----------------------------- */

int RAVO_PCL_GetErrorCounter(unsigned short axis, int* count, unsigned short card);
/* Gain 0 is refused, and the shift is signed, from -7 to 7; both must be in range or nothing is
   written. */
int RAVO_PCL_SetScaleGain(unsigned short axis, unsigned short gain, int shift, unsigned short card); /* 1-127, -7..7 */
/* Reported in the entry of RAVO_PCL_INT_CONDITION that has the axis number. */
int RAVO_PCL_EnableOverflowInt(unsigned short axis, unsigned short card);
int RAVO_PCL_DisableOverflowInt(unsigned short axis, unsigned short card);
int RAVO_PCL_EnableErrorCounter(unsigned short axis, unsigned short card);
int RAVO_PCL_DisableErrorCounter(unsigned short axis, unsigned short card);
int RAVO_PCL_ClearErrorCounter(unsigned short axis, unsigned short card);
/* Starts and stops control for the card, while the error counters above are enabled axis by axis. */
int RAVO_PCL_StartControl(unsigned short card);
int RAVO_PCL_StopControl(unsigned short card);

#ifdef __cplusplus
}
#endif

#endif /* RAVODRV_H */
