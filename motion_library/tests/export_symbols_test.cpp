// The library's dynamic symbol table holds exactly the library's functions:
// every export a caller binds by name, and nothing else.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "motion_common/testing/dynamic_symbols.h"

namespace {

// The exports of the system, queues, cycle, pulse output, kernel, in-position
// and compensation functions and of the axis records, speeds, motion
// commands, motion control, axis signals, user routines and card I/O.
const std::set<std::string> kExports = {
    // blending and speed override, with the second names of the override functions
    "QMX_EnableBlend", "QMX_DisableBlend", "QMX_CheckBlend",
    "QMX_OverrideSpeed", "QMX_GetOverrideRate", "QMX_OverridePtPSpeed",
    "QMX_GetPtPOverrideRate", "QMX_SetOverSpeed", "QMX_GetOverSpeed",
    "QMX_SetPtPOverSpeed", "QMX_GetPtPOverSpeed",
    "QMX_AbortMotion", "QMX_AbortMotionEx", "QMX_ArcThetaXY",
    "QMX_ArcThetaYZ", "QMX_ArcThetaZX", "QMX_ArcXY",
    "QMX_ArcXYUVW", "QMX_ArcXYZ", "QMX_ArcXYZUVW",
    "QMX_ArcYZ", "QMX_ArcYZUVW", "QMX_ArcZX",
    "QMX_ArcZXUVW", "QMX_CheckDelay", "QMX_CheckDryRun",
    "QMX_CheckIPOStatus", "QMX_CircleXY", "QMX_CircleXYUVW",
    "QMX_CircleYZ", "QMX_CircleYZUVW", "QMX_CircleZX",
    "QMX_CircleZXUVW", "QMX_ClearENCCounter", "QMX_ClearError",
    "QMX_CloseAllGroups", "QMX_CloseGroup", "QMX_CloseSystem",
    "QMX_ContiMotion", "QMX_CreateGroup", "QMX_DefineOrigin",
    "QMX_DefinePosHere", "QMX_DelayMotion", "QMX_DisableADCCompTrigger",
    "QMX_DisableADCConvChannel", "QMX_DisableADCConvTrigger", "QMX_DisableADCTagTrigger",
    "QMX_DisableDACTriggerMode", "QMX_DisableDryRun", "QMX_DisableENCCompTrigger",
    "QMX_DisableENCIndexTrigger", "QMX_DisableInPos", "QMX_DisableLIOTrigger",
    "QMX_DisableLimitSwitchCheck", "QMX_DisablePosReady", "QMX_DisableRIOInputTrigger",
    "QMX_DisableRIOSetControl", "QMX_DisableRIOSlaveControl", "QMX_DisableRIOTransTrigger",
    "QMX_DisableSimulation", "QMX_DisableTimer", "QMX_DisableTimerTrigger",
    "QMX_DisableTrackError", "QMX_DisableWatchDogTimer", "QMX_EnableADCCompTrigger",
    "QMX_EnableADCConvChannel", "QMX_EnableADCConvTrigger", "QMX_EnableADCTagTrigger",
    "QMX_EnableDACTriggerMode", "QMX_EnableDryRun", "QMX_EnableENCCompTrigger",
    "QMX_EnableENCIndexTrigger", "QMX_EnableInPos", "QMX_EnableLIOTrigger",
    "QMX_EnableLimitSwitchCheck", "QMX_EnablePosReady", "QMX_EnableRIOInputTrigger",
    "QMX_EnableRIOSetControl", "QMX_EnableRIOSlaveControl", "QMX_EnableRIOTransTrigger",
    "QMX_EnableSimulation", "QMX_EnableTimer", "QMX_EnableTimerTrigger",
    "QMX_EnableTrackError", "QMX_EnableWatchDogTimer", "QMX_EnqueueIPOCommand",
    "QMX_GetADCCompValue", "QMX_GetADCConvType", "QMX_GetADCInput",
    "QMX_GetADCWorkStatus", "QMX_GetAccStep", "QMX_GetAccTime",
    "QMX_GetAccType", "QMX_GetCmdQueueSize", "QMX_GetCommandCount",
    "QMX_GetCoordType", "QMX_GetCurCommand", "QMX_GetCurFeedSpeed",
    "QMX_GetCurPos", "QMX_GetCurPulseStockCount", "QMX_GetCurRefPos",
    "QMX_GetDecStep", "QMX_GetDecTime", "QMX_GetDecType",
    "QMX_GetENCIndexStatus", "QMX_GetENCLatchValue", "QMX_GetENCValue",
    "QMX_GetEmgcStopStatus", "QMX_GetErrorCode", "QMX_GetFeedSpeed",
    "QMX_GetInPosStatus", "QMX_GetInPosTolerance", "QMX_GetInPosToleranceEx",
    "QMX_GetLimitSwitchStatus", "QMX_GetMacParam", "QMX_GetMachParam",
    "QMX_GetMaxPulseAcc", "QMX_GetMaxPulseSpeed", "QMX_GetMotionStatus",
    "QMX_GetOverTravelCheck", "QMX_GetPGain", "QMX_GetPtPAccStep",
    "QMX_GetPtPAccTime", "QMX_GetPtPAccType", "QMX_GetPtPDecStep",
    "QMX_GetPtPDecTime", "QMX_GetPtPDecType", "QMX_GetPtPSpeed",
    "QMX_GetPulsePos", "QMX_GetRIOInputValue", "QMX_GetRIOMasterStatus",
    "QMX_GetRIOSlaveStatus", "QMX_GetRIOTransStatus", "QMX_GetSpeed",
    "QMX_GetSysMaxSpeed", "QMX_GetTargetPos", "QMX_GetTrackErrorLimit",
    "QMX_GetUnit", "QMX_GetVersion", "QMX_HelicaXY_Z",
    "QMX_HelicaXY_Z_UVW", "QMX_HelicaYZ_X", "QMX_HelicaYZ_X_UVW",
    "QMX_HelicaZX_Y", "QMX_HelicaZX_Y_UVW", "QMX_HoldMotion",
    "QMX_InitPCI", "QMX_InitSystem", "QMX_JogConti",
    "QMX_JogPulse", "QMX_JogSpace", "QMX_Line",
    "QMX_LineU", "QMX_LineUVW", "QMX_LineV",
    "QMX_LineW", "QMX_LineX", "QMX_LineY",
    "QMX_LineZ", "QMX_PtP", "QMX_PtPU",
    "QMX_PtPV", "QMX_PtPW", "QMX_PtPX",
    "QMX_PtPY", "QMX_PtPZ", "QMX_RefreshWatchDogTimer",
    "QMX_ResetCommandIndex", "QMX_ResetMotion", "QMX_SetADCClockDivider",
    "QMX_SetADCCompMask", "QMX_SetADCCompType", "QMX_SetADCCompValue",
    "QMX_SetADCConvMode", "QMX_SetADCConvType", "QMX_SetADCRoutine",
    "QMX_SetADCSingleChannel", "QMX_SetADCTagChannel", "QMX_SetADCUpdateRate",
    "QMX_SetAbsolute", "QMX_SetAccStep", "QMX_SetAccTime",
    "QMX_SetAccType", "QMX_SetCmdQueueSize", "QMX_SetCompParam",
    "QMX_SetCycleInterruptRoutine", "QMX_SetDACClockDivider", "QMX_SetDACOutput",
    "QMX_SetDACTriggerOutput", "QMX_SetDACTriggerSource", "QMX_SetDACUpdateRate",
    "QMX_SetDecStep", "QMX_SetDecTime", "QMX_SetDecType",
    "QMX_SetENCCompValue", "QMX_SetENCFilterClock", "QMX_SetENCInputRate",
    "QMX_SetENCLatchSource", "QMX_SetENCLatchType", "QMX_SetENCRoutine",
    "QMX_SetENCRoutineEx", "QMX_SetEncoderConfig", "QMX_SetFeedSpeed",
    "QMX_SetGroupConfig", "QMX_SetHomeConfig", "QMX_SetInPosCheckTime",
    "QMX_SetInPosMaxCheckTime", "QMX_SetInPosMode", "QMX_SetInPosSettleTime",
    "QMX_SetInPosTolerance", "QMX_SetInPosToleranceEx", "QMX_SetIncrease",
    "QMX_SetLIORoutine", "QMX_SetLIORoutineEx", "QMX_SetLIOTriggerType",
    "QMX_SetMacParam", "QMX_SetMachParam", "QMX_SetMaxPulseAcc",
    "QMX_SetMaxPulseSpeed", "QMX_SetMaxPulseStockNum", "QMX_SetOverTravelCheck",
    "QMX_SetPCLRoutine", "QMX_SetPGain", "QMX_SetPtPAccStep",
    "QMX_SetPtPAccTime", "QMX_SetPtPAccType", "QMX_SetPtPDecStep",
    "QMX_SetPtPDecTime", "QMX_SetPtPDecType", "QMX_SetPtPSpeed",
    "QMX_SetRIOClockDivider", "QMX_SetRIOOutputValue", "QMX_SetRIORoutine",
    "QMX_SetRIORoutineEx", "QMX_SetRIOTransError", "QMX_SetRIOTriggerType",
    "QMX_SetRIOUpdateRate", "QMX_SetServoOff", "QMX_SetServoOn",
    "QMX_SetSysMaxSpeed", "QMX_SetTimer", "QMX_SetTrackErrorLimit",
    "QMX_SetUnit", "QMX_SetWatchDogResetPeriod", "QMX_SetWatchDogTimer",
    "QMX_SimulationRoutine", "QMX_StartADCConv", "QMX_StartDACConv",
    "QMX_StopADCConv", "QMX_StopDACConv", "QMX_TimeDelay",
    "QMX_UpdateCompParam", "QMX_UpdateMachParam", "QMX_UpdateParam",
    // homing
    "QMX_AbortGoHome", "QMX_GetGoHomeAccTime", "QMX_GetGoHomeDecTime",
    "QMX_GetGoHomeStatus", "QMX_GetHomeSensorStatus", "QMX_GoHome",
    "QMX_Home", "QMX_SetGoHomeAccTime", "QMX_SetGoHomeDecTime",
};

using motion_common::testing::DefinedDynamicSymbols;
using motion_common::testing::Symbol;

// The comparison runs both ways: the first loop rejects a symbol the table does not list, the
// second rejects a listed name the library does not define. Together they demand that the two sets
// of names are equal, so adding, renaming or dropping an export means changing kExports in the
// same step. An exported C++ helper would show up here under its mangled name, which does not
// match, since the table holds plain QMX_ names.
TEST(ExportedSymbols, AreExactlyTheLibrarysFunctions) {
  // Each entry carries a name and the type letter that nm prints for it; the checks below use
  // these two fields and no others.
  const std::vector<Symbol> symbols = DefinedDynamicSymbols(QMX_LIBRARY_PATH);
  // An empty list would let the first loop pass without testing anything, and the second would
  // then report every name of the table as missing. Stopping here gives one message that points at
  // the library path or the tool instead.
  ASSERT_FALSE(symbols.empty()) << "nm found no symbols in " << QMX_LIBRARY_PATH;
  // Collects the names the library really defines, so that the second loop can look each one up
  // directly. A name listed twice by the tool counts once, as a set keeps one copy.
  std::set<std::string> found;
  // The checks in this loop are EXPECT and not ASSERT: one run names every stray symbol, not just
  // the first.
  for (const Symbol& s : symbols) {
    // On a set, count is 1 for a listed name and 0 for any other. The match is exact and
    // case-sensitive, so a misspelt export fails twice: here under its wrong name and in the last
    // loop under the right one.
    EXPECT_TRUE(kExports.count(s.name)) << "exported but not a library function: " << s.name;
    // nm prints "T" for a global symbol in the code section. A variable exported under a listed
    // name would show a data letter such as "D" or "B", and a weak function "W"; both pass the
    // name check above and are caught by this one.
    EXPECT_EQ(s.type, "T") << s.name << " should be a function";
    // The name is recorded even when a check above has failed. A listed name of the wrong type is
    // thus reported for its type alone and not a second time as a missing export.
    found.insert(s.name);
  }
  // The opposite direction: a function dropped from the library, or left with hidden visibility,
  // is absent from the dynamic table and so from the found set. Callers that bind it by name would
  // fail when they load or look it up, which is why each absence is reported separately.
  for (const std::string& name : kExports) EXPECT_TRUE(found.count(name)) << "missing export: " << name;
}

}  // namespace
