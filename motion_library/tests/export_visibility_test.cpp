// The shared library exports its QMX_ names and nothing of its internals.
#include <dlfcn.h>

#include <gtest/gtest.h>

namespace {

TEST(ExportVisibility, OnlyQmxNamesLeaveTheLibrary) {
  // RTLD_NOW resolves every undefined function at load, so a missing dependency fails here with
  // dlerror's text.
  void* library = dlopen(QMX_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  for (const char* name : {"QMX_InitSystem", "QMX_CloseSystem", "QMX_EnqueueIPOCommand", "QMX_GetCurCommand",
                           "QMX_SetCompParam", "QMX_SimulationRoutine", "QMX_SetInPosCheckTime"})
    EXPECT_NE(dlsym(library, name), nullptr) << name;
  // Mangled names, such as qmx::State(): a renamed function or changed parameter list needs a new
  // string here.
  for (const char* name : {"_ZN3qmx5StateEv", "_ZN3qmx8CycleIsrEv", "_ZN3qmx11ServiceStepEv",
                           "_ZN3qmx20EnqueueMotionCommandE11IPO_COMMANDi"})
    EXPECT_EQ(dlsym(library, name), nullptr) << name;
  dlclose(library);
}

}  // namespace
