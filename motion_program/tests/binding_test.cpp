// The binding by name: every function the program calls resolves from the
// built library; a missing library or function ends the process with
// status 1 at its first call, naming it.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "movanta/loaded_library.h"

namespace {

using movanta::LoadedLibrary;

// The prefix marks text that came through the handler. EXPECT_EXIT matches its pattern against the
// child's stderr, so the handler has to print there.
LoadedLibrary::FailureHandler ToStderr() {
  return [](const std::string& text) { std::fprintf(stderr, "shown: %s\n", text.c_str()); };
}

TEST(Binding, AllFunctionsResolveFromTheBuiltLibrary) {
  void* library = dlopen(movanta::kLibraryFile, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  // The count catches a name dropped from the list, which the loop below would pass over.
  EXPECT_EQ(movanta::kLibraryFunctionNames.size(), 44u);
  for (std::string_view name : movanta::kLibraryFunctionNames) {
    EXPECT_NE(dlsym(library, std::string(name).c_str()), nullptr) << name;
  }
  LoadedLibrary bound(movanta::kLibraryFile, ToStderr());
  char version[64] = {};
  EXPECT_GE(bound.QMX_GetVersion(version), 0);
  EXPECT_STREQ(version, "5.01");
}

TEST(BindingDeathTest, AStandInLackingAFunctionEndsTheProgramAtThatFunctionsFirstCall) {
  LoadedLibrary stub(MOVANTA_STUB_LIBRARY, ToStderr());
  char version[64] = {};
  ASSERT_EQ(stub.QMX_GetVersion(version), 0) << "names that exist serve";
  EXPECT_STREQ(version, "stub");
  EXPECT_EQ(stub.QMX_GetMotionStatus(0), 1);
  // Each EXPECT_EXIT runs its call in a child process, so the exit does not end the test and the
  // second check still starts from a live stub.
  EXPECT_EXIT(stub.QMX_GetErrorCode(0), testing::ExitedWithCode(1), "shown: .*QMX_GetErrorCode");
  EXPECT_EXIT(stub.QMX_CloseAllGroups(), testing::ExitedWithCode(1), "shown: .*QMX_CloseAllGroups");
}

TEST(BindingDeathTest, AMissingLibraryEndsTheProgramNamingTheFile) {
  // Construction with an absent file has to return normally. It stands outside EXPECT_EXIT, so an
  // exit here would end the whole test run.
  LoadedLibrary missing("libQMXLPCI_50_absent.so", ToStderr());
  EXPECT_EXIT(missing.QMX_CloseSystem(), testing::ExitedWithCode(1), "shown: .*libQMXLPCI_50_absent.so");
}

}  // namespace
