// The library exports exactly its C interface: every function under its plain
// name and nothing else.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <sstream>
#include <string>

namespace {

// The test compares this list with the built library in both directions, so adding, renaming or
// removing an exported function needs the same change here. Order does not matter, because the
// names go into a set, but a name may appear only once.
const char* const kExports[] = {
    // lifecycle
    "RAVO4000_Init", "RAVO6000_Init", "DUVRA4000_Init", "DUVRA6000_Init", "RAVO_Init", "RAVO_Close",
    "RAVO_ResetModule", "RAVO_SetIRQNo", "RAVO_GetVersion",
    // interrupt source and conditions
    "RAVO_GetIntSource", "RAVO_DDA_GetIntCondition", "RAVO_ENC012_GetIntCondition", "RAVO_ENC345_GetIntCondition",
    "RAVO_ENC678_GetIntCondition", "RAVO_RIO0_GetIntCondition", "RAVO_RIO1_GetIntCondition",
    "RAVO_ADC_GetIntCondition", "RAVO_LIO_GetIntCondition", "RAVO_PCL_GetIntCondition", "RAVO_SetISRFunction",
    // pulse generator
    "RAVO_DDA_SendPulse", "RAVO_DDA_GetCurrentCmd", "RAVO_DDA_CheckFIFOFull", "RAVO_DDA_CheckFIFOEmpty",
    "RAVO_DDA_GetStockCount", "RAVO_DDA_ShiftOutFIFOCmd", "RAVO_DDA_EnableOutABSwap", "RAVO_DDA_DisableOutABSwap",
    "RAVO_DDA_EnableOutAInverse", "RAVO_DDA_DisableOutAInverse", "RAVO_DDA_EnableOutBInverse",
    "RAVO_DDA_DisableOutBInverse", "RAVO_DDA_SetOutputFormat", "RAVO_DDA_SetPulseWidth",
    "RAVO_DDA_EnableOutputChannel", "RAVO_DDA_DisableOutputChannel", "RAVO_DDA_EnableStockInt",
    "RAVO_DDA_DisableStockInt", "RAVO_DDA_EnableCycleInt", "RAVO_DDA_DisableCycleInt", "RAVO_DDA_StartEngine",
    "RAVO_DDA_StopEngine", "RAVO_DDA_EnableEmgcStop", "RAVO_DDA_DisableEmgcStop", "RAVO_DDA_SetClockDivider",
    "RAVO_DDA_SetBitLength", "RAVO_DDA_SetTime", "RAVO_DDA_AuxSetTime", "RAVO_DDA_GetTime", "RAVO_DDA_SetMinStockNo",
    "RAVO_DDA_EraseFIFOCmd", "RAVO_DDA_SetPulseDivider", "RAVO_DDA_ClearPulseDivider", "RAVO_DDA_EnablePulseCounter",
    "RAVO_DDA_DisablePulseCounter", "RAVO_DDA_ClearPulseCounter", "RAVO_DDA_GetOutputPulse",
    // encoders
    "RAVO_ENC_GetValue", "RAVO_ENC_GetLatchValue", "RAVO_ENC_GetIndexStatus", "RAVO_ENC_SetCompValue",
    "RAVO_ENC_SetInputRate", "RAVO_ENC_GetInputRate", "RAVO_ENC_SetInputType", "RAVO_ENC_GetInputType",
    "RAVO_ENC_EnableInAInverse", "RAVO_ENC_DisableInAInverse", "RAVO_ENC_EnableInBInverse",
    "RAVO_ENC_DisableInBInverse", "RAVO_ENC_EnableInCInverse", "RAVO_ENC_DisableInCInverse",
    "RAVO_ENC_EnableInABSwap", "RAVO_ENC_DisableInABSwap", "RAVO_ENC_SetTrigMode", "RAVO_ENC_SetTrigSource",
    "RAVO_ENC_EnableIndexInt", "RAVO_ENC_DisableIndexInt", "RAVO_ENC_EnableCompInt", "RAVO_ENC_DisableCompInt",
    "RAVO_ENC_SetFilterClock", "RAVO_ENC_StartInput", "RAVO_ENC_StopInput", "RAVO_ENC_ClearCounter",
    // local I/O
    "RAVO_LIO_GetLDIInput", "RAVO_LIO_GetDFIInput", "RAVO_LIO_SetLDOOutput", "RAVO_LIO_EnableLDOOutput",
    "RAVO_LIO_DisableLDOOutput", "RAVO_LIO_SetLDIIntType", "RAVO_LIO_EnableLDIInt", "RAVO_LIO_DisableLDIInt",
    "RAVO_LIO_SetDFIIntType", "RAVO_LIO_EnableDFIInt", "RAVO_LIO_DisableDFIInt", "RAVO_LIO_EnableTimerInt",
    "RAVO_LIO_DisableTimerInt", "RAVO_LIO_SetTimer", "RAVO_LIO_EnableTimer", "RAVO_LIO_DisableTimer",
    "RAVO_LIO_SetWDogTimer", "RAVO_LIO_SetWDogReset", "RAVO_LIO_EnableWDogTimer", "RAVO_LIO_DisableWDogTimer",
    "RAVO_LIO_RefreshWDogTimer", "RAVO_LIO_GetOverTravelUp", "RAVO_LIO_GetOverTravelDown", "RAVO_LIO_GetHomeSensor",
    "RAVO_LIO_GetEmgcStopStatus", "RAVO_LIO_Get24VSensor", "RAVO_LIO_ServoOn", "RAVO_LIO_ServoOff",
    "RAVO_LIO_EnableInhibit", "RAVO_LIO_DisableInhibit", "RAVO_LIO_EnablePrdy", "RAVO_LIO_DisablePrdy",
    "RAVO_LIO_EnablePulseDAC", "RAVO_LIO_DisablePulseDAC", "SOLQ_LIO_GetLDIInput", "SOLQ_LIO_GetDFIInput",
    "SOLQ_LIO_SetLDOOutput", "SOLQ_LIO_EnableLDOOutput", "SOLQ_LIO_DisableLDOOutput",
    // remote I/O
    "RAVO_RIO_GetInputValue", "RAVO_RIO_SetOutputValue", "RAVO_RIO_GetTransStatus", "RAVO_RIO_GetMasterStatus",
    "RAVO_RIO_GetSlaveStatus", "RAVO_RIO_GetSlaveFail", "RAVO_RIO_SetClockDivider", "RAVO_RIO_SetIntType",
    "RAVO_RIO_EnableInputInt", "RAVO_RIO_DisableInputInt", "RAVO_RIO_SetTransError", "RAVO_RIO_EnableSetControl",
    "RAVO_RIO_DisableSetControl", "RAVO_RIO_EnableSlaveControl", "RAVO_RIO_DisableSlaveControl",
    "RAVO_RIO_EnableTransInt", "RAVO_RIO_DisableTransInt",
    // A/D
    "RAVO_ADC_GetInput", "RAVO_ADC_GetWorkStatus", "RAVO_ADC_SetCompValue", "RAVO_ADC_GetCompValue",
    "RAVO_ADC_SetCompType", "RAVO_ADC_EnableCompInt", "RAVO_ADC_DisableCompInt", "RAVO_ADC_SetCompMask",
    "RAVO_ADC_EnableConvInt", "RAVO_ADC_DisableConvInt", "RAVO_ADC_EnableTagInt", "RAVO_ADC_DisableTagInt",
    "RAVO_ADC_SetClockDivider", "RAVO_ADC_SetConvType", "RAVO_ADC_GetConvType", "RAVO_ADC_EnableConvChannel",
    "RAVO_ADC_DisableConvChannel", "RAVO_ADC_SetConvMode", "RAVO_ADC_SetTagChannel", "RAVO_ADC_SetSingleChannel",
    "RAVO_ADC_StartConv", "RAVO_ADC_StopConv",
    // D/A
    "RAVO_DAC_SetOutput", "RAVO_DAC_SetTrigOutput", "RAVO_DAC_SetTrigSource", "RAVO_DAC_SetClockDivider",
    "RAVO_DAC_StartConv", "RAVO_DAC_StopConv", "RAVO_DAC_EnableTrigMode", "RAVO_DAC_DisableTrigMode",
    "RAVO_DAC_SetCmdSource",
    // position loop
    "RAVO_PCL_GetErrorCounter", "RAVO_PCL_SetScaleGain", "RAVO_PCL_EnableOverflowInt", "RAVO_PCL_DisableOverflowInt",
    "RAVO_PCL_EnableErrorCounter", "RAVO_PCL_DisableErrorCounter", "RAVO_PCL_ClearErrorCounter",
    "RAVO_PCL_StartControl", "RAVO_PCL_StopControl",
};

// Defined dynamic symbols of the library as nm lists them (name, type letter).
std::set<std::pair<std::string, char>> DynamicSymbols(const std::string& library) {
  // An empty set doubles as the failure result; the caller has to check for it before comparing
  // names. As the type letter is part of the element, a name listed with two types would be kept
  // twice.
  std::set<std::pair<std::string, char>> symbols;
  // The -D option reads the dynamic table, which is what a program linking to the library sees,
  // and --defined-only leaves out symbols the library merely imports. The quotes keep a path with
  // spaces together when the shell splits the command.
  const std::string command = "nm -D --defined-only '" + library + "'";
  FILE* pipe = popen(command.c_str(), "r");
  // This covers only a pipe or process that could not be created. If nm itself is absent, the
  // shell still starts, nothing arrives on the pipe, and the set ends up empty as well.
  if (!pipe) return symbols;
  char line[512];
  while (fgets(line, sizeof line, pipe)) {
    std::istringstream in(line);
    std::string address, type, name;
    // A symbol line has three fields, as in "0000000000001139 T RAVO_Init". Anything with fewer,
    // such as a blank line, is skipped; after a successful read the type has at least one
    // character, so taking its first is valid.
    if (!(in >> address >> type >> name)) continue;
    symbols.emplace(name, type[0]);
  }
  // pclose waits for the child and frees the stream, which fclose would not do properly for a pipe
  // from popen. The exit status is not used: the result is judged by the symbols found.
  pclose(pipe);
  return symbols;
}

TEST(ExportedSymbols, AreExactlyThePlainFunctionNames) {
  // RAVODRV_LIBRARY is not defined here, so the build has to supply it as the path of the library
  // under test. The check therefore runs on the built file, not on the headers.
  const auto symbols = DynamicSymbols(RAVODRV_LIBRARY);
  // Fatal on purpose: with no symbols the loops below would report the entire list as missing and
  // hide the real cause.
  ASSERT_FALSE(symbols.empty()) << "nm found nothing in " << RAVODRV_LIBRARY;
  std::set<std::string> names;
  for (const auto& [name, type] : symbols) {
    names.insert(name);
    // nm prints T for a global function in the code section. Exported data would show as D or B,
    // and a weak symbol, such as an inline C++ function that leaked out, as W; all of these fail
    // even if the name is on the list.
    EXPECT_EQ(type, 'T') << name << " is exported but is no function";
  }
  const std::set<std::string> expected(std::begin(kExports), std::end(kExports));
  // The set drops duplicates, so a smaller size than the array reveals a name entered twice, which
  // the two loops below could not notice.
  EXPECT_EQ(expected.size(), std::size(kExports)) << "the expected list repeats a name";
  // These checks do not stop at the first failure, so one run names all differences. A function
  // that lost its C linkage shows up in both loops: its plain name is missing and its mangled name
  // is unexpected.
  for (const std::string& name : expected) EXPECT_TRUE(names.count(name)) << "missing export " << name;
  for (const std::string& name : names) EXPECT_TRUE(expected.count(name)) << "unexpected export " << name;
}

}  // namespace
