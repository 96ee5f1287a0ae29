// One process with both library builds: each keeps its own version, state
// and card; a card one holds is refused to the other; the older build's calls
// to its own functions stay inside it even when the newer one's exports of
// the same names are loaded globally.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>

#include "marvek_sim/bus.h"
#include "platform/kernel_driver.h"
#include "platform/message_sink.h"

namespace {

struct CardEntry {
  std::uint16_t type, address, irq, reserved;
};

// The entry points both builds export under the same names.
struct Library {
  void* handle = nullptr;
  int (*getVersion)(char*) = nullptr;
  std::int32_t (*initSystem)(std::int32_t, CardEntry*, std::uint16_t) = nullptr;
  std::int32_t (*closeSystem)() = nullptr;
  std::int32_t (*setAccStep)(std::int32_t, std::uint16_t) = nullptr;
  std::int32_t (*getAccStep)(std::uint16_t) = nullptr;
  void (*enableSimulation)() = nullptr;
  void (*disableSimulation)() = nullptr;

  Library(const char* path, int flags) {
    handle = dlopen(path, RTLD_NOW | flags);
    if (!handle) return;
    Bind(getVersion, "QMX_GetVersion");
    Bind(initSystem, "QMX_InitSystem");
    Bind(closeSystem, "QMX_CloseSystem");
    Bind(setAccStep, "QMX_SetAccStep");
    Bind(getAccStep, "QMX_GetAccStep");
    Bind(enableSimulation, "QMX_EnableSimulation");
    Bind(disableSimulation, "QMX_DisableSimulation");
  }
  ~Library() {
    if (handle) dlclose(handle);
  }
  template <class F>
  void Bind(F& f, const char* name) {
    f = reinterpret_cast<F>(dlsym(handle, name));
  }
  std::string Version() {
    char text[16] = {};
    getVersion(text);
    return text;
  }
  std::int32_t Open(std::uint16_t type = 2) {
    CardEntry card{type, 0, 0, 0};
    return initSystem(5, &card, 1);
  }
};

class BothLibraries : public ::testing::Test {
 protected:
  void SetUp() override {
    marvek_sim::BusConfig config;
    config.time_mode = marvek_sim::TimeMode::Lockstep;
    config.interrupt_timeout_ms = 5000;
    bus_ = marvek_sim::Bus::Create(config);
    platform::kdrv::InstallKernelDriver(bus_);
    platform::SetMessageSink([](const std::string&, const std::string&) {});
  }
  void TearDown() override {
    platform::kdrv::InstallKernelDriver(nullptr);
    bus_.reset();
    platform::SetMessageSink({});
  }
  std::shared_ptr<marvek_sim::Bus> bus_;
};

TEST_F(BothLibraries, EachKeepsItsOwnVersionStateAndCard) {
  Library newer(QMX_LIBRARY_PATH, RTLD_GLOBAL);  // its exports come first in the global scope
  Library older(PELMOR_LIBRARY_PATH, RTLD_LOCAL);
  ASSERT_NE(newer.handle, nullptr) << dlerror();
  ASSERT_NE(older.handle, nullptr) << dlerror();
  EXPECT_EQ(older.Version(), "4.58");
  EXPECT_EQ(newer.Version(), "5.01");

  ASSERT_EQ(older.Open(), 0);
  EXPECT_EQ(newer.Open(), -14) << "the card is held by the older build";
  older.setAccStep(7, 0);
  EXPECT_EQ(older.getAccStep(0), 8);
  ASSERT_EQ(older.closeSystem(), 0);

  ASSERT_EQ(newer.Open(), 0);
  EXPECT_EQ(older.Open(), -14) << "the card is held by the newer build";
  ASSERT_EQ(newer.closeSystem(), 0);
  ASSERT_EQ(older.Open(), 0) << "released by the newer build, the older opens it";
  ASSERT_EQ(older.closeSystem(), 0);
}

// One build on the card and the other simulated, both open at once; then
// the two change places. A six-axis card, so that the default six-slot group
// a simulated open leaves behind fits the card afterwards.
TEST_F(BothLibraries, OneOnTheCardTheOtherSimulatedThenSwapped) {
  marvek_sim::BusConfig config;
  config.time_mode = marvek_sim::TimeMode::Lockstep;
  config.interrupt_timeout_ms = 5000;
  config.cards.clear();
  marvek_sim::CardConfig six;
  six.model = marvek_sim::CardModel::SixAxis;
  config.cards.push_back(six);
  bus_ = marvek_sim::Bus::Create(config);
  platform::kdrv::InstallKernelDriver(bus_);
  constexpr std::uint16_t kSixAxisCard = 3;
  Library newer(QMX_LIBRARY_PATH, RTLD_GLOBAL);
  Library older(PELMOR_LIBRARY_PATH, RTLD_LOCAL);
  ASSERT_NE(newer.handle, nullptr) << dlerror();
  ASSERT_NE(older.handle, nullptr) << dlerror();
  ASSERT_NE(older.enableSimulation, nullptr);
  ASSERT_NE(newer.enableSimulation, nullptr);

  ASSERT_EQ(older.Open(kSixAxisCard), 0) << "the older build on the card";
  newer.enableSimulation();
  ASSERT_EQ(newer.Open(kSixAxisCard), 0) << "the newer build simulated: it touches no card";
  older.setAccStep(7, 0);
  newer.setAccStep(11, 0);
  EXPECT_EQ(older.getAccStep(0), 8);
  EXPECT_EQ(newer.getAccStep(0), 12) << "each keeps its own settings";
  ASSERT_EQ(newer.closeSystem(), 0);
  ASSERT_EQ(older.closeSystem(), 0);

  newer.disableSimulation();
  older.enableSimulation();
  ASSERT_EQ(newer.Open(kSixAxisCard), 0) << "swapped: the newer build on the card";
  ASSERT_EQ(older.Open(kSixAxisCard), 0) << "and the older simulated";
  older.setAccStep(3, 0);
  EXPECT_EQ(older.getAccStep(0), 4);
  ASSERT_EQ(older.closeSystem(), 0);
  ASSERT_EQ(newer.closeSystem(), 0);
  older.disableSimulation();
  ASSERT_EQ(older.Open(kSixAxisCard), 0) << "simulation off again: the older build takes the released card";
  ASSERT_EQ(older.closeSystem(), 0);
}

TEST_F(BothLibraries, TheOlderBuildsInternalCallsStayInside) {
  Library newer(QMX_LIBRARY_PATH, RTLD_GLOBAL);
  Library older(PELMOR_LIBRARY_PATH, RTLD_LOCAL);
  ASSERT_NE(older.handle, nullptr) << dlerror();
  // The older build's exports that call its own functions (the update runs
  // its reset, the profile export its setters) must not land in the newer.
  using MotionConfig = std::int32_t (*)(void*, std::uint16_t);
  auto setMotionConfig = reinterpret_cast<MotionConfig>(dlsym(older.handle, "QMX_SetMotionConfig"));
  ASSERT_NE(setMotionConfig, nullptr);
  ASSERT_EQ(older.Open(), 0);
  struct {
    char acc, dec;
    double accMs, decMs, feed;
  } profile{'T', 'S', 23.0, 23.0, 1.0};
  EXPECT_EQ(setMotionConfig(&profile, 0), 0);
  EXPECT_EQ(older.getAccStep(0), 4) << "trunc(23 / 4.9152) = 4 cycles";
  using Update = std::int32_t (*)();
  auto update = reinterpret_cast<Update>(dlsym(older.handle, "QMX_UpdateMachParam"));
  EXPECT_EQ(update(), 0) << "its own reset, not the newer build's (which is not open)";
  EXPECT_EQ(newer.getAccStep(0), -1) << "the newer build stays closed and untouched";
  ASSERT_EQ(older.closeSystem(), 0);
}

}  // namespace
