#pragma once
// Our own kernel-driver interface for PCI cards.
//
// The card driver library finds, registers and accesses its cards only through
// this interface. Behind it sit a real card through Linux VFIO
// (platform/vfio), the simulated card (the default on a machine without a
// card) and, in tests, a recording backend. Every register access is
// a call, never a raw pointer, so a backend can give registers side effects:
// a read and a write at one offset can be different registers.
//
// The request set follows what a classic PCI driver kit offers: version, PCI
// scan by vendor and device ID, card information with its resource list,
// configuration-space read, exclusive registration, register transfers, and
// interrupt enable / wait / disable with an acknowledge program that the
// kernel side runs at every interrupt.
#include <cstdint>
#include <memory>
#include <vector>

namespace platform::kdrv {

// A driver whose version is not above this is refused by the card driver.
inline constexpr std::uint32_t kNewestRefusedVersion = 601;

enum class ItemType : std::uint32_t { None = 0, Interrupt = 1, Memory = 2, Io = 3 };

struct ResourceItem {
  ItemType type = ItemType::None;
  bool not_sharable = false;
  // Memory item: physical address (what the BAR holds), the kernel-side
  // transfer address (used by acknowledge commands), the user-mode mapped
  // address (given to MemRead/MemWrite) and the length in bytes.
  std::uint64_t physical_address = 0;
  std::uint64_t transfer_address = 0;
  std::uint64_t mapped_address = 0;
  std::uint64_t bytes = 0;
  // I/O item: the first port.
  std::uint64_t port_address = 0;
  // Interrupt item: the kernel's handle of the interrupt line.
  std::uint32_t interrupt_handle = 0;
};

inline constexpr std::size_t kMaxResourceItems = 20;

struct CardResources {
  std::uint32_t count = 0;
  ResourceItem items[kMaxResourceItems]{};
};

struct PciSlot {
  std::uint32_t bus = 0;
  std::uint32_t slot = 0;
  std::uint32_t function = 0;
  friend bool operator==(const PciSlot&, const PciSlot&) = default;
};

struct PciCardId {
  std::uint32_t vendor = 0;
  std::uint32_t device = 0;
  PciSlot slot;
};

// Transfer commands (register accesses run by the kernel side).
enum class TransferCommand : std::uint32_t {
  ReadPortByte = 10,
  ReadPortWord = 11,
  WritePortByte = 13,
  WritePortWord = 14,
  ReadPortByteString = 20,
  ReadPortWordString = 21,
  WritePortByteString = 23,
  WritePortWordString = 24,
  ReadMemByte = 30,
  ReadMemWord = 31,
  WriteMemByte = 33,
  WriteMemWord = 34,
};

struct Transfer {
  std::uint64_t address = 0;  // port, or transfer address for memory commands
  TransferCommand command = TransferCommand::ReadPortByte;
  std::uint32_t bytes = 0;
  std::uint32_t auto_increment = 0;
  std::uint32_t options = 0;
  std::uint64_t data = 0;  // value written, or value read back
};

// Interrupt options the card driver sets.
inline constexpr std::uint32_t kIntLevelSensitive = 1;
inline constexpr std::uint32_t kIntCopyResults = 2;

// Stopped flag of IntWait.
inline constexpr std::uint32_t kIntRunning = 0;   // an interrupt arrived
inline constexpr std::uint32_t kIntStopped = 1;   // IntDisable was called: end the thread
inline constexpr std::uint32_t kIntWaitAgain = 2; // woke without an interrupt: wait again

// Serves one interrupt: what the thread calling IntWait does after it returns.
using InlineInterruptHandler = void (*)(void* context);

struct InterruptDescription {
  std::uint32_t interrupt_handle = 0;
  std::uint32_t options = 0;
  Transfer* ack_commands = nullptr;  // run by the kernel side at every interrupt
  std::uint32_t ack_count = 0;
  // Optional, set before IntEnable. A backend that runs the card's time on a
  // thread of its own caller (the simulated card in lockstep) may serve an
  // interrupt raised there by calling this on that thread, after the
  // acknowledge program, instead of waking IntWait; it never runs two calls,
  // or a call and an IntWait return, at once, and IntDisable returns only
  // once no call is running. Such a call fills none of the outputs below.
  // Other backends ignore it and every interrupt comes through IntWait.
  InlineInterruptHandler inline_handler = nullptr;
  void* inline_context = nullptr;
  // Outputs of IntWait.
  std::uint32_t count = 0;
  std::uint32_t lost = 0;
  std::uint32_t stopped = kIntRunning;
};

// One open handle of the kernel driver.
class DriverHandle {
 public:
  virtual ~DriverHandle() = default;

  virtual std::uint32_t Version() = 0;
  // Cards with this vendor and device ID, in a stable scan order.
  virtual std::vector<PciCardId> ScanPci(std::uint32_t vendor, std::uint32_t device) = 0;
  // Resource list of the card in a slot; false when no card is there.
  virtual bool GetCardInfo(const PciSlot& slot, CardResources& resources) = 0;
  // One 4-byte read of configuration space; false when no card is there.
  virtual bool ReadConfigDword(const PciSlot& slot, std::uint32_t offset, std::uint32_t& value) = 0;
  // Locks the card's resources; returns the card handle, 0 when another user holds them.
  virtual std::uint32_t RegisterCard(const CardResources& resources, bool lock_check_only) = 0;
  virtual void UnregisterCard(std::uint32_t card_handle) = 0;

  // Register access of an I/O-mapped space (one request).
  virtual void RunTransfer(Transfer& transfer) = 0;
  // Register access of a memory-mapped space at its user-mode mapped address:
  // one 8- or 16-bit load or store (width 1 or 2 bytes).
  virtual std::uint16_t MemRead(std::uint64_t mapped_address, unsigned width) = 0;
  virtual void MemWrite(std::uint64_t mapped_address, unsigned width, std::uint16_t value) = 0;

  // Interrupts. IntEnable starts delivery for the description's interrupt
  // handle; IntWait blocks until an interrupt arrives (after running the
  // acknowledge commands) or until IntDisable, and fills the outputs.
  virtual bool IntEnable(InterruptDescription& description) = 0;
  virtual void IntWait(InterruptDescription& description) = 0;
  virtual void IntDisable(InterruptDescription& description) = 0;
};

class KernelDriver {
 public:
  virtual ~KernelDriver() = default;
  // Opens a handle; nullptr when the driver cannot be opened.
  virtual std::unique_ptr<DriverHandle> Open() = 0;
};

// The installed kernel driver (nullptr when none was installed: the card
// driver then chooses one at run time, see platform/vfio/backend_choice.h).
// Tests install a recording backend.
std::shared_ptr<KernelDriver> InstalledKernelDriver();
void InstallKernelDriver(std::shared_ptr<KernelDriver> driver);

}  // namespace platform::kdrv
