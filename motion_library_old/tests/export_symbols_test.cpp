// The library's dynamic symbol table holds exactly its exports, and nothing
// else: no helper leaks out to bind against the newer build in the same process.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Compares the library file's dynamic symbol table with this list in both directions, then loads
// the same file and asks for its version. The table is read by running nm and splitting its output
// into type and name, so the comparison needs no call into the library. Extra names, missing names
// and symbols that are not functions are reported one by one. An export added or removed has to be
// changed here and in the count that the first test asserts.
const std::set<std::string> kExports = {
    "QMX_AbortMotion",
    "QMX_AbortMotionEx",
    "QMX_ArcXY",
    "QMX_ArcYZ",
    "QMX_ArcZX",
    "QMX_ChangeAccStep",
    "QMX_ChangeAccTime",
    "QMX_ChangeDecStep",
    "QMX_ChangeDecTime",
    "QMX_ChangeFeedSpeed",
    "QMX_ChangePtPSpeed",
    "QMX_CheckBlend",
    "QMX_CheckDelay",
    "QMX_CheckDryRun",
    "QMX_CircleXY",
    "QMX_CircleYZ",
    "QMX_CircleZX",
    "QMX_ClearENCCounter",
    "QMX_ClearError",
    "QMX_CloseSystem",
    "QMX_ContiMotion",
    "QMX_DefineOrigin",
    "QMX_DefinePosHere",
    "QMX_DelayMotion",
    "QMX_DisableADCCompTrigger",
    "QMX_DisableADCConvChannel",
    "QMX_DisableADCConvTrigger",
    "QMX_DisableADCTagTrigger",
    "QMX_DisableBlend",
    "QMX_DisableDACTriggerMode",
    "QMX_DisableDryRun",
    "QMX_DisableENCCompTrigger",
    "QMX_DisableENCIndexTrigger",
    "QMX_DisableInPos",
    "QMX_DisableLIOTrigger",
    "QMX_DisableLimitSwitchCheck",
    "QMX_DisablePosReady",
    "QMX_DisableRIOInputTrigger",
    "QMX_DisableRIOSetControl",
    "QMX_DisableRIOSlaveControl",
    "QMX_DisableRIOTransTrigger",
    "QMX_DisableSimulation",
    "QMX_DisableTimer",
    "QMX_DisableTimerTrigger",
    "QMX_DisableWatchDogTimer",
    "QMX_EnableADCCompTrigger",
    "QMX_EnableADCConvChannel",
    "QMX_EnableADCConvTrigger",
    "QMX_EnableADCTagTrigger",
    "QMX_EnableBlend",
    "QMX_EnableDACTriggerMode",
    "QMX_EnableDryRun",
    "QMX_EnableENCCompTrigger",
    "QMX_EnableENCIndexTrigger",
    "QMX_EnableInPos",
    "QMX_EnableLIOTrigger",
    "QMX_EnableLimitSwitchCheck",
    "QMX_EnablePosReady",
    "QMX_EnableRIOInputTrigger",
    "QMX_EnableRIOSetControl",
    "QMX_EnableRIOSlaveControl",
    "QMX_EnableRIOTransTrigger",
    "QMX_EnableSimulation",
    "QMX_EnableTimer",
    "QMX_EnableTimerTrigger",
    "QMX_EnableWatchDogTimer",
    "QMX_EnqueueCommand",
    "QMX_GetADCCompValue",
    "QMX_GetADCConvType",
    "QMX_GetADCInput",
    "QMX_GetADCWorkStatus",
    "QMX_GetAccStep",
    "QMX_GetAccTime",
    "QMX_GetAccType",
    "QMX_GetCommandCount",
    "QMX_GetCoordType",
    "QMX_GetCurCommand",
    "QMX_GetCurFeedSpeed",
    "QMX_GetCurPos",
    "QMX_GetCurPulseCommand",
    "QMX_GetCurPulseStockCount",
    "QMX_GetCurRefPos",
    "QMX_GetDecStep",
    "QMX_GetDecTime",
    "QMX_GetDecType",
    "QMX_GetENCIndexStatus",
    "QMX_GetENCLatchValue",
    "QMX_GetENCValue",
    "QMX_GetEmgcStopStatus",
    "QMX_GetErrorCode",
    "QMX_GetErrorCount",
    "QMX_GetFeedSpeed",
    "QMX_GetGoHomeAccStep",
    "QMX_GetGoHomeAccTime",
    "QMX_GetGoHomeDecStep",
    "QMX_GetGoHomeDecTime",
    "QMX_GetHomeSensorStatus",
    "QMX_GetIPOCommandFlagPtr",
    "QMX_GetIPORunFlagPtr",
    "QMX_GetInPosStableTime",
    "QMX_GetInPosStatus",
    "QMX_GetInPosTolerance",
    "QMX_GetInterpolateTime",
    "QMX_GetLimitSwitchStatus",
    "QMX_GetMacParam",
    "QMX_GetMachParam",
    "QMX_GetMaxPulseAcc",
    "QMX_GetMaxPulseSpeed",
    "QMX_GetMotionStatus",
    "QMX_GetOverSpeed",
    "QMX_GetOverTravelCheck",
    "QMX_GetOverrideRate",
    "QMX_GetPGain",
    "QMX_GetPtPOverSpeed",
    "QMX_GetPtPOverrideRate",
    "QMX_GetPulsePos",
    "QMX_GetRIOInputValue",
    "QMX_GetRIOMasterStatus",
    "QMX_GetRIOSlaveStatus",
    "QMX_GetRIOTransStatus",
    "QMX_GetSpeed",
    "QMX_GetSysMaxSpeed",
    "QMX_GetUnit",
    "QMX_GetVersion",
    "QMX_HoldMotion",
    "QMX_InitPCI",
    "QMX_InitSystem",
    "QMX_InitSystemEx",
    "QMX_JogPulse",
    "QMX_Line",
    "QMX_LineU",
    "QMX_LineUVW",
    "QMX_LineV",
    "QMX_LineW",
    "QMX_LineX",
    "QMX_LineY",
    "QMX_LineZ",
    "QMX_OverridePtPSpeed",
    "QMX_OverrideSpeed",
    "QMX_PtP",
    "QMX_PtPU",
    "QMX_PtPV",
    "QMX_PtPW",
    "QMX_PtPX",
    "QMX_PtPY",
    "QMX_PtPZ",
    "QMX_RedefineCoord",
    "QMX_RefreshWatchDogTimer",
    "QMX_ResetCommandIndex",
    "QMX_ResetDevice",
    "QMX_ResetMotion",
    "QMX_RunSpindle",
    "QMX_SetADCClockDivider",
    "QMX_SetADCCompMask",
    "QMX_SetADCCompType",
    "QMX_SetADCCompValue",
    "QMX_SetADCConvMode",
    "QMX_SetADCConvType",
    "QMX_SetADCRoutine",
    "QMX_SetADCSingleChannel",
    "QMX_SetADCTagChannel",
    "QMX_SetAbsolute",
    "QMX_SetAccStep",
    "QMX_SetAccTime",
    "QMX_SetAccType",
    "QMX_SetCompParam",
    "QMX_SetCycleInterruptRoutine",
    "QMX_SetDACClockDivider",
    "QMX_SetDACOutput",
    "QMX_SetDACTriggerOutput",
    "QMX_SetDACTriggerSource",
    "QMX_SetDecStep",
    "QMX_SetDecTime",
    "QMX_SetDecType",
    "QMX_SetDelayCount",
    "QMX_SetENCCompValue",
    "QMX_SetENCInputRate",
    "QMX_SetENCLatchSource",
    "QMX_SetENCLatchType",
    "QMX_SetENCRoutine",
    "QMX_SetENCRoutineEx",
    "QMX_SetEncoderConfig",
    "QMX_SetFeedSpeed",
    "QMX_SetGoHomeAccStep",
    "QMX_SetGoHomeAccTime",
    "QMX_SetGoHomeDecStep",
    "QMX_SetGoHomeDecTime",
    "QMX_SetGroupConfig",
    "QMX_SetGroupContent",
    "QMX_SetHomeConfig",
    "QMX_SetInPosCheckTime",
    "QMX_SetInPosTolerance",
    "QMX_SetIncrease",
    "QMX_SetInterpolateTime",
    "QMX_SetLIORoutine",
    "QMX_SetLIORoutineEx",
    "QMX_SetLIOTriggerType",
    "QMX_SetLeaveHomeSensorSpeed",
    "QMX_SetMacParam",
    "QMX_SetMachParam",
    "QMX_SetMaxPulseAcc",
    "QMX_SetMaxPulseSpeed",
    "QMX_SetMaxPulseStockNo",
    "QMX_SetMotionConfig",
    "QMX_SetOverSpeed",
    "QMX_SetOverTravelCheck",
    "QMX_SetPCLRoutine",
    "QMX_SetPGain",
    "QMX_SetPosHere",
    "QMX_SetPtPMotionConfig",
    "QMX_SetPtPOverSpeed",
    "QMX_SetRIOClockDivider",
    "QMX_SetRIOOutputValue",
    "QMX_SetRIORoutine",
    "QMX_SetRIORoutineEx",
    "QMX_SetRIOTransError",
    "QMX_SetRIOTriggerType",
    "QMX_SetServoOff",
    "QMX_SetServoOn",
    "QMX_SetSpindleAccTime",
    "QMX_SetSpindleChannel",
    "QMX_SetSpindleDecTime",
    "QMX_SetSpindleSpeed",
    "QMX_SetSysMaxSpeed",
    "QMX_SetTimer",
    "QMX_SetUnit",
    "QMX_SetWatchDogResetPeriod",
    "QMX_SetWatchDogTimer",
    "QMX_SimulationRoutine",
    "QMX_StartADCConv",
    "QMX_StartDACConv",
    "QMX_StopADCConv",
    "QMX_StopDACConv",
    "QMX_StopSpindle",
    "QMX_TimeDelay",
    "QMX_UpdateCompParam",
    "QMX_UpdateMachParam",
    "QMX_UpdateParam",
};

// One line of nm output without its address. The type is nm's letter code, kept as a string so
// that it can be read with >> and compared with "T".
struct Symbol {
  std::string type, name;
};

// Returns the symbols in the order nm prints them. A pipe that cannot be opened, a failing nm and
// a library without symbols all give an empty vector, which the caller has to treat as an error.
std::vector<Symbol> DefinedDynamicSymbols(const std::string& library) {
  // The -D option reads the dynamic table, which is what other modules can bind to, and not the
  // static one with its internal names. Without --defined-only the functions the library imports
  // would be listed as well. The quotes keep a path with spaces in one piece.
  const std::string command = "nm -D --defined-only '" + library + "' 2>/dev/null";
  // The deleter closes the pipe and waits for nm on each way out; unique_ptr does not call it for
  // a null pipe.
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), &pclose);
  std::vector<Symbol> symbols;
  if (!pipe) return symbols;
  char line[512];
  while (std::fgets(line, sizeof line, pipe.get())) {
    std::istringstream fields(line);
    std::string address;
    Symbol s;
    // A line such as "0000000000001a20 T QMX_PtP" gives type T and name QMX_PtP. Lines with fewer
    // than three fields are dropped.
    if (fields >> address >> s.type >> s.name) symbols.push_back(s);
  }
  return symbols;
}

TEST(PelmorExports, AreExactlyTheLibrarysFunctions) {
  // A set swallows duplicates, so a name entered twice in place of another shows up as a count
  // below 238.
  ASSERT_EQ(kExports.size(), 238u);
  const std::vector<Symbol> symbols = DefinedDynamicSymbols(PELMOR_LIBRARY_PATH);
  // Stops here when nm gave nothing; otherwise the last loop would report all 238 names as missing
  // and hide the real cause.
  ASSERT_FALSE(symbols.empty()) << "nm found no symbols in " << PELMOR_LIBRARY_PATH;
  std::set<std::string> found;
  for (const Symbol& s : symbols) {
    EXPECT_TRUE(kExports.count(s.name)) << "exported but not a library function: " << s.name;
    // T is a global symbol in the code section. Exported data would show as D or B, and a weak
    // symbol, such as an inline function or template instance, as W.
    EXPECT_EQ(s.type, "T") << s.name << " should be a function";
    // The name is recorded even when a check above failed, so a listed export of the wrong type is
    // not reported as missing too.
    found.insert(s.name);
  }
  for (const std::string& name : kExports) EXPECT_TRUE(found.count(name)) << "missing export: " << name;
}

TEST(PelmorExports, VersionIsTheOlderBuilds) {
  // RTLD_NOW resolves the library's undefined functions at once, so an unresolved one fails here
  // with a message and not at a later call. RTLD_LOCAL keeps its symbols from serving libraries
  // loaded afterwards.
  void* lib = dlopen(PELMOR_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(lib, nullptr) << dlerror();
  using GetVersion = int (*)(char*);
  // The lookup goes through this handle, not the global scope. Nothing checks the signature, so
  // GetVersion must match the export by hand.
  auto get = reinterpret_cast<GetVersion>(dlsym(lib, "QMX_GetVersion"));
  ASSERT_NE(get, nullptr);
  // The filler shows whether the export writes its own terminator: without one the text would read
  // "4.58xxx" and the string comparison would fail.
  char text[8] = "xxxxxxx";
  // The return value is the length of "4.58" without the terminator.
  EXPECT_EQ(get(text), 4);
  EXPECT_STREQ(text, "4.58");
  // The function pointer is dead after this, while the text stays valid in the test's own buffer.
  dlclose(lib);
}

}  // namespace
