// Registration opens the card's VFIO group (shared among the cards behind
// one bridge) and the card's device, and gives back every descriptor and
// mapping at unregistration and on every failure.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/vfio.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>

#include "vfio_rig.h"

namespace platform::vfio::testing {
namespace {
namespace kd = platform::kdrv;

TEST(VfioRegistration, CardsOfOneGroupShareItAndItClosesWithTheLast) {
  VfioRig rig;
  rig.AddCard("0000:02:04.0", 5, 0);
  rig.AddCard("0000:02:05.0", 5, 1);
  Registered a = Register(*rig.driver, {2, 4, 0});
  Registered b = Register(*rig.driver, {2, 5, 0});
  ASSERT_NE(a.card, 0u);
  ASSERT_NE(b.card, 0u);
  // A VFIO group can be opened by one holder at a time, so the second card has to join the open
  // group, although it was registered through another handle.
  EXPECT_EQ(rig.vfio->GroupOpens(5), 1);
  // group, container and two devices
  EXPECT_EQ(rig.vfio->LiveDescriptors(), 4);

  a.handle->UnregisterCard(a.card);
  // Just the first card's device descriptor goes. Group and container stay for the second card,
  // whose registers must still answer below.
  EXPECT_EQ(rig.vfio->LiveDescriptors(), 3);
  rig.vfio->Poke("0000:02:05.0", 2, 0x10, 2, 0x1234);
  EXPECT_EQ(b.handle->MemRead(b.Item(kd::ItemType::Memory, 1).mapped_address + 0x10, 2), 0x1234);
  b.handle->UnregisterCard(b.card);
  EXPECT_EQ(rig.vfio->LiveDescriptors(), 0);
  EXPECT_EQ(rig.vfio->LiveMappings(), 0);

  Registered again = Register(*rig.driver, {2, 4, 0});
  EXPECT_NE(again.card, 0u);
  // A second open proves that the group was really closed with its last card and can be taken
  // anew.
  EXPECT_EQ(rig.vfio->GroupOpens(5), 2);
}

TEST(VfioRegistration, ACardIsRegisteredOnceAtATime) {
  VfioRig rig;
  rig.AddCard("0000:02:04.0", 5, 0);
  Registered first = Register(*rig.driver, {2, 4, 0});
  ASSERT_NE(first.card, 0u);
  // Refused from the handle that already holds the card, and below from a second handle too.
  EXPECT_EQ(first.handle->RegisterCard(first.resources, false), 0u);
  // The card is refused, but the handle and the resource list are filled in, and the end of the
  // test registers with them once the first handle is gone.
  Registered second = Register(*rig.driver, {2, 4, 0});
  EXPECT_EQ(second.card, 0u);
  first.handle.reset();  // a handle closed with its card registered gives it back
  EXPECT_EQ(rig.vfio->LiveDescriptors(), 0);
  EXPECT_NE(second.handle->RegisterCard(second.resources, false), 0u);
}

TEST(VfioRegistration, AGroupWithoutAnIommuIsOpenedUnderItsNoIommuName) {
  VfioRig rig;
  rig.sysfs.Add(MarvekFunction("0000:02:04.0", kFourAxis, 3, 0));
  // AddCard is not used here because it adds the group without this flag. The kernel names the
  // node of such a group noiommu-3 and not 3, so the plain name would find nothing.
  rig.vfio->AddGroup(3, true);
  rig.vfio->AddDevice("0000:02:04.0", 3, kVendor, kFourAxis, {{1, 0x80, false}, {2, 0x200, true}});
  Registered r = Register(*rig.driver, {2, 4, 0});
  EXPECT_NE(r.card, 0u);
  EXPECT_EQ(rig.vfio->GroupOpens(3), 1);
}

TEST(VfioRegistration, ALockCheckLeavesTheCardFree) {
  VfioRig rig;
  rig.AddCard("0000:02:04.0", 5, 0);
  auto handle = rig.driver->Open();
  kd::CardResources r;
  ASSERT_TRUE(handle->GetCardInfo({2, 4, 0}, r));
  // With true the call only checks that the card could be locked: it returns nonzero but keeps
  // nothing open, so the real registration on the same handle still succeeds.
  EXPECT_NE(handle->RegisterCard(r, true), 0u);
  EXPECT_EQ(rig.vfio->LiveDescriptors(), 0);
  EXPECT_NE(handle->RegisterCard(r, false), 0u);
}

TEST(VfioRegistration, AListNamingNoCardOfTheHandleIsRefused) {
  VfioRig rig;
  rig.AddCard("0000:02:04.0", 5, 0);
  rig.AddCard("0000:02:05.0", 5, 1);
  auto handle = rig.driver->Open();
  kd::CardResources a, b;
  ASSERT_TRUE(handle->GetCardInfo({2, 4, 0}, a));
  ASSERT_TRUE(handle->GetCardInfo({2, 5, 0}, b));
  // This handle has described both cards, so each item is known to it by itself; it is the mixture
  // that must be refused.
  kd::CardResources mixed = a;
  mixed.items[1] = b.items[1];  // another card's ports
  EXPECT_EQ(handle->RegisterCard(mixed, false), 0u);
  // A well-formed port item that GetCardInfo never gave out.
  kd::CardResources foreign;
  foreign.count = 1;
  foreign.items[0].type = kd::ItemType::Io;
  foreign.items[0].port_address = 0x3F8;
  EXPECT_EQ(handle->RegisterCard(foreign, false), 0u);
  EXPECT_EQ(rig.vfio->LiveDescriptors(), 0);
}

TEST(VfioRegistration, EveryFailureGivesBackWhatItOpened) {
  const std::string name = "0000:02:04.0";
  struct Case {
    const char* what;
    std::function<void(FakeVfio&)> fault;
  };
  // From the group status on, the faults follow the order of opening, so each later one leaves
  // more to undo. The last argument of FailRequest picks which request of its kind fails: with 2
  // the first region passes and the second is refused.
  const Case cases[] = {
      {"group held by another process", [](FakeVfio& v) { v.SetGroupHeldElsewhere(5); }},
      {"device held by another process", [&](FakeVfio& v) { v.SetDeviceHeldElsewhere(name); }},
      {"group not readable", [](FakeVfio& v) { v.FailOpen(std::string(kDevRoot) + "/vfio/5", EACCES); }},
      {"group not viable", [](FakeVfio& v) { v.SetGroupNotViable(5); }},
      {"group status refused", [](FakeVfio& v) { v.FailRequest(VFIO_GROUP_GET_STATUS, EIO); }},
      {"container refused", [](FakeVfio& v) { v.FailRequest(VFIO_GROUP_SET_CONTAINER, EINVAL); }},
      {"IOMMU model refused", [](FakeVfio& v) { v.FailRequest(VFIO_SET_IOMMU, EINVAL); }},
      {"device refused", [](FakeVfio& v) { v.FailRequest(VFIO_GROUP_GET_DEVICE_FD, EPERM); }},
      {"first region refused", [](FakeVfio& v) { v.FailRequest(VFIO_DEVICE_GET_REGION_INFO, EIO); }},
      {"chip region refused after the bridge was mapped",
       [](FakeVfio& v) { v.FailRequest(VFIO_DEVICE_GET_REGION_INFO, EIO, 2); }},
      {"configuration region refused after both were mapped",
       [](FakeVfio& v) { v.FailRequest(VFIO_DEVICE_GET_REGION_INFO, EIO, 3); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    VfioRig rig;
    rig.AddCard(name, 5, 0);
    // Set after the card is added and before the registration, the step under test.
    c.fault(*rig.vfio);
    Registered r = Register(*rig.driver, {2, 4, 0});
    // Without a handle the card would be 0 as well, and the case would pass without reaching its
    // fault.
    ASSERT_TRUE(r.handle);
    EXPECT_EQ(r.card, 0u);
    EXPECT_EQ(rig.vfio->LiveDescriptors(), 0);
    EXPECT_EQ(rig.vfio->LiveMappings(), 0);
  }
}

TEST(VfioRegistration, NoHandleWhereVfioCannotBeOpened) {
  VfioRig rig;
  rig.vfio->FailOpen(std::string(kDevRoot) + "/vfio/vfio", EACCES);
  // The driver reports an unusable VFIO already at Open, by a null handle; Register above passes
  // that on as card 0.
  EXPECT_EQ(rig.driver->Open(), nullptr);
  EXPECT_EQ(rig.vfio->LiveDescriptors(), 0);
}

// The stand-in refuses what the kernel refuses: a request whose argsz does not
// cover the fields read, or the data an interrupt set announces.
TEST(VfioRegistration, TheStandInRefusesARequestWhoseArgszIsShort) {
  VfioRig rig;
  rig.AddCard("0000:02:04.0", 5, 0);
  FakeVfio& v = *rig.vfio;
  const int container = v.Open(std::string(kDevRoot) + "/vfio/vfio", O_RDWR);
  const int group = v.Open(std::string(kDevRoot) + "/vfio/5", O_RDWR);
  ASSERT_GE(container, 0);
  ASSERT_GE(group, 0);
  // Turns a result into 0 or the errno it left, so that each check can name the error it expects.
  const auto ioctl = [&](int fd, unsigned long request, const void* argument) {
    errno = 0;
    const int result = v.Ioctl(fd, request, reinterpret_cast<std::uintptr_t>(argument));
    return result < 0 ? errno : 0;
  };

  vfio_group_status status{};
  // One byte short is enough for a refusal. The same call with the full size then passes, which
  // shows that argsz was the only reason.
  status.argsz = sizeof status - 1;
  EXPECT_EQ(ioctl(group, VFIO_GROUP_GET_STATUS, &status), EINVAL);
  status.argsz = sizeof status;
  EXPECT_EQ(ioctl(group, VFIO_GROUP_GET_STATUS, &status), 0);

  ASSERT_EQ(ioctl(group, VFIO_GROUP_SET_CONTAINER, &container), 0);
  // The model is passed as the value itself, not through a pointer, so the helper above does not
  // fit. VFIO hands out a device only after the group has a container and the container a model.
  ASSERT_EQ(v.Ioctl(container, VFIO_SET_IOMMU, VFIO_TYPE1v2_IOMMU), 0);
  // Called directly because the result is the new descriptor, which the helper would reduce to 0.
  const int device = v.Ioctl(group, VFIO_GROUP_GET_DEVICE_FD, reinterpret_cast<std::uintptr_t>("0000:02:04.0"));
  ASSERT_GE(device, 0);

  vfio_region_info region{};
  region.index = VFIO_PCI_BAR0_REGION_INDEX;
  // The offset field is the last of the structure, so this size covers all the fields but that
  // one.
  region.argsz = offsetof(vfio_region_info, offset);
  EXPECT_EQ(ioctl(device, VFIO_DEVICE_GET_REGION_INFO, &region), EINVAL);
  region.argsz = sizeof region;
  EXPECT_EQ(ioctl(device, VFIO_DEVICE_GET_REGION_INFO, &region), 0);

  vfio_irq_info irq{};
  irq.index = VFIO_PCI_INTX_IRQ_INDEX;
  // As with the region, the size stops just before the last field, here count, which the request
  // has to fill in.
  irq.argsz = offsetof(vfio_irq_info, count);
  EXPECT_EQ(ioctl(device, VFIO_DEVICE_GET_IRQ_INFO, &irq), EINVAL);
  irq.argsz = sizeof irq;
  EXPECT_EQ(ioctl(device, VFIO_DEVICE_GET_IRQ_INFO, &irq), 0);

  // A trigger set announcing one eventfd but sized without it.
  const int eventfd = v.EventFd();
  // vfio_irq_set ends in an array of no fixed size, so the buffer holds the 20-byte header and
  // room for one 4-byte descriptor, 24 bytes in all, aligned for the structure laid over it.
  constexpr std::size_t kHeader = offsetof(vfio_irq_set, data);
  alignas(vfio_irq_set) std::uint8_t buffer[kHeader + sizeof(std::int32_t)] = {};
  auto* set = reinterpret_cast<vfio_irq_set*>(buffer);
  set->flags = VFIO_IRQ_SET_DATA_EVENTFD | VFIO_IRQ_SET_ACTION_TRIGGER;
  set->index = VFIO_PCI_INTX_IRQ_INDEX;
  set->count = 1;
  std::memcpy(buffer + kHeader, &eventfd, sizeof eventfd);
  // The flags and count announce one descriptor, yet 20 bytes end where it would begin. With 24
  // the same request passes.
  set->argsz = kHeader;
  EXPECT_EQ(ioctl(device, VFIO_DEVICE_SET_IRQS, buffer), EINVAL);
  set->argsz = sizeof buffer;
  EXPECT_EQ(ioctl(device, VFIO_DEVICE_SET_IRQS, buffer), 0);

  // These descriptors were opened past the driver, so the test closes them itself, the device
  // before its group and the group before its container.
  for (const int fd : {eventfd, device, group, container}) v.Close(fd);
}

}  // namespace
}  // namespace platform::vfio::testing
