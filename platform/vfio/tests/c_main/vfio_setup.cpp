/*
 * Gives a C test plain functions to drive one fake card, all of them working on a single
 * heap-allocated Setup reached through g_setup. vfio_setup_install has to come first, because the
 * calls after it use that pointer unchecked, and vfio_setup_remove comes last. In between, raising
 * an interrupt sets registers in the fake card's chip BAR, the test's callback reports back
 * through vfio_setup_card_served, and vfio_setup_wait_served blocks until enough cycles were
 * counted.
 */
#include "vfio_setup.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "platform/kernel_driver.h"
#include "platform/message_sink.h"
#include "../vfio_rig.h"

namespace {
using namespace platform::vfio::testing;

const char* const kCard = "0000:03:00.0";
constexpr unsigned kChipBar = 2;
constexpr unsigned kSourceRegister = 0x00;
constexpr unsigned kDdaConditionRegister = 0x34;
constexpr unsigned kCycleCondition = 0x40;

struct Setup {
  VfioRig rig;
  std::mutex mutex;
  std::condition_variable served_cv;
  int served = 0;
  int messages = 0;
};
Setup* g_setup = nullptr;

}  // namespace

extern "C" int vfio_setup_install(void) {
  g_setup = new Setup;
  VfioRig& rig = g_setup->rig;
  // Another maker's card first on the bus, then ours.
  FakePciFunction other = MarvekFunction("0000:02:00.0", 0x1234, 9, 1);
  other.vendor = 0x10EE;
  rig.sysfs.Add(other);
  rig.AddCard(kCard, 7, 0);
  platform::SetMessageSink([](const std::string&, const std::string&) { ++g_setup->messages; });
  platform::kdrv::InstallKernelDriver(rig.driver);
  return 1;
}

extern "C" int vfio_setup_raise_cycle_interrupt(void) {
  FakeVfio& vfio = *g_setup->rig.vfio;
  // Both registers are set before the interrupt is raised, so whoever answers it finds the
  // condition and its source in place.
  vfio.Poke(kCard, kChipBar, kDdaConditionRegister, 2, kCycleCondition);
  vfio.Poke(kCard, kChipBar, kSourceRegister, 2, 0x0001);
  return vfio.RaiseInterrupt(kCard) ? 1 : 0;
}

extern "C" void vfio_setup_card_served(int cycle_flag) {
  // The card drops its source once served.
  g_setup->rig.vfio->Poke(kCard, kChipBar, kSourceRegister, 2, 0);
  // The count changes under the mutex the waiter checks it under, so no wake-up falls between its
  // check and its sleep.
  std::lock_guard lock(g_setup->mutex);
  if (cycle_flag) ++g_setup->served;
  g_setup->served_cv.notify_all();
}

extern "C" int vfio_setup_wait_served(int count) {
  std::unique_lock lock(g_setup->mutex);
  // A bound against a hang only; the interrupt thread answers at once.
  return g_setup->served_cv.wait_for(lock, std::chrono::seconds(30), [&] { return g_setup->served >= count; }) ? 1 : 0;
}

extern "C" unsigned vfio_setup_chip_word(unsigned offset) { return g_setup->rig.vfio->Peek(kCard, kChipBar, offset, 2); }
extern "C" unsigned vfio_setup_bridge_byte(void) { return g_setup->rig.vfio->Peek(kCard, 1, 0x4C, 1); }
extern "C" int vfio_setup_messages(void) { return g_setup->messages; }

extern "C" int vfio_setup_all_released(void) {
  return g_setup->rig.vfio->LiveDescriptors() == 0 && g_setup->rig.vfio->LiveMappings() == 0;
}

extern "C" void vfio_setup_remove(void) {
  // Driver and sink go before the delete, since the sink's lambda increments a counter inside
  // Setup.
  platform::kdrv::InstallKernelDriver(nullptr);
  platform::SetMessageSink({});
  delete g_setup;
  g_setup = nullptr;
}
