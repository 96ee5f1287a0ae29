/*
 * Simulates a kernel driver in memory, with scripted cards, a register log and interrupts raised
 * by the test. AddCard turns a card's resources into address regions; each handle from Open then
 * looks up an access in those regions and passes it to ReadLocked or WriteLocked, which log it.
 * Interrupts are counters in the card's state: the raising calls and IntWait meet on one condition
 * variable, and a thread's return to IntWait marks the previous interrupt as handled. One mutex
 * guards all of this state, so helpers that need it expect the caller to hold it.
 */
#include "recording_driver.h"

#include <algorithm>

namespace ravo_test {
namespace {

using Command = kd::TransferCommand;

// Relies on the numeric order of TransferCommand: values below 30 count as port commands, the rest
// as memory commands.
bool IsPortCommand(Command c) {
  const auto v = static_cast<std::uint32_t>(c);
  return v < 30;
}
// A command missing from this list is treated as a read.
bool IsWriteCommand(Command c) {
  switch (c) {
    case Command::WritePortByte:
    case Command::WritePortWord:
    case Command::WritePortByteString:
    case Command::WritePortWordString:
    case Command::WriteMemByte:
    case Command::WriteMemWord:
      return true;
    default:
      return false;
  }
}
// A command not listed here as a byte command is taken to be two bytes wide.
unsigned CommandWidth(Command c) {
  switch (c) {
    case Command::ReadPortByte:
    case Command::WritePortByte:
    case Command::ReadPortByteString:
    case Command::WritePortByteString:
    case Command::ReadMemByte:
    case Command::WriteMemByte:
      return 1;
    default:
      return 2;
  }
}

}  // namespace

// Places each bus's card at addresses of its own: in memory mode bus 1 gets its bridge at
// 0xFEA10000 and its chip at 0xFEA18000, in port mode 0xD400 and 0xD500. The physical, kernel
// transfer and user mapped addresses of a memory region all differ, so using one in place of
// another finds no region. Each BAR value must match its resource address once the flag bits are
// masked off, or AddCard creates no region for it.
ScriptedCard MarvekCard(std::uint32_t device, unsigned bus, Mapping mapping) {
  ScriptedCard card;
  card.device = device;
  card.slot = kd::PciSlot{bus, 3, 0};
  kd::ResourceItem bridge, chip, line;
  if (mapping == Mapping::Memory) {
    bridge.type = chip.type = kd::ItemType::Memory;
    bridge.physical_address = 0xFEA00000u + bus * 0x10000u;
    chip.physical_address = bridge.physical_address + 0x8000;
    bridge.transfer_address = 0xFFFF800000000000ull + bridge.physical_address;
    chip.transfer_address = 0xFFFF800000000000ull + chip.physical_address;
    bridge.mapped_address = 0x7F0000000000ull + bus * 0x100000ull;
    chip.mapped_address = bridge.mapped_address + 0x8000;
    card.config[1] = static_cast<std::uint32_t>(bridge.physical_address);
    card.config[2] = static_cast<std::uint32_t>(chip.physical_address) | 0x8;  // prefetchable flag bit
  } else {
    bridge.type = chip.type = kd::ItemType::Io;
    bridge.port_address = 0xD000u + bus * 0x400u;
    chip.port_address = bridge.port_address + 0x100;
    card.config[1] = static_cast<std::uint32_t>(bridge.port_address) | 1;
    // Bit 0 marks a BAR as I/O space; AddCard uses it to tell the two kinds apart and masks it off
    // the base.
    card.config[2] = static_cast<std::uint32_t>(chip.port_address) | 1;
  }
  bridge.bytes = 0x80;
  chip.bytes = 0x200;
  line.type = kd::ItemType::Interrupt;
  // The handle is unique per bus, because CardOfInterrupt finds the card by this number alone.
  line.interrupt_handle = 40 + bus;
  // Starts out not sharable, so a registration counts as sharable only if the caller cleared the
  // flag in its copy of the resources.
  line.not_sharable = true;
  card.resources.count = 3;
  card.resources.items[0] = bridge;
  card.resources.items[1] = chip;
  card.resources.items[2] = line;
  return card;
}

// ---- the handle ------------------------------------------------------------

class RecordingDriver::Handle final : public kd::DriverHandle {
 public:
  // The handle shares ownership of the driver, so the mutex and logs it uses live at least as long
  // as the handle.
  Handle(std::shared_ptr<RecordingDriver> driver, int open_call) : d_(std::move(driver)), open_call_(open_call) {}
  ~Handle() override {
    // The lock is released at the end of the destructor body, before d_ is destroyed, which
    // matters when d_ is the last reference to the driver.
    std::lock_guard lock(d_->mutex_);
    --d_->open_handles_;
  }

  std::uint32_t Version() override {
    std::lock_guard lock(d_->mutex_);
    // A version set for this particular Open call wins over the general one.
    auto it = d_->version_of_open_.find(open_call_);
    return it != d_->version_of_open_.end() ? it->second : d_->version_;
  }

  std::vector<kd::PciCardId> ScanPci(std::uint32_t vendor, std::uint32_t device) override {
    std::lock_guard lock(d_->mutex_);
    std::vector<kd::PciCardId> found;
    for (const CardState& c : d_->cards_) {
      if (c.script.vendor == vendor && c.script.device == device) found.push_back({vendor, device, c.script.slot});
    }
    return found;
  }

  bool GetCardInfo(const kd::PciSlot& slot, kd::CardResources& resources) override {
    std::lock_guard lock(d_->mutex_);
    const int card = d_->CardOfSlot(slot);
    if (card < 0) return false;
    resources = d_->cards_[card].script.resources;
    return true;
  }

  bool ReadConfigDword(const kd::PciSlot& slot, std::uint32_t offset, std::uint32_t& value) override {
    std::lock_guard lock(d_->mutex_);
    const int card = d_->CardOfSlot(slot);
    if (card < 0) return false;
    const ScriptedCard& s = d_->cards_[card].script;
    // Offsets 0x10 to 0x24 map to BAR 0 to 5: 0x18 gives (0x18 - 0x10) / 4 = 2, the chip's BAR.
    // Other offsets except 0x30 read as 0 and still succeed.
    if (offset >= 0x10 && offset <= 0x24 && offset % 4 == 0) value = s.config[(offset - 0x10) / 4];
    else if (offset == 0x30) value = s.config[6];
    else value = 0;
    return true;
  }

  // Finds the card by comparing its resources, since no slot is passed. The sharing flag is left
  // out of the comparison, so a caller may change it before registering. A result of 0 means
  // refused; real registrations count up from 100, which leaves 0 free to mean unregistered in
  // CardState as well.
  std::uint32_t RegisterCard(const kd::CardResources& resources, bool) override {
    std::lock_guard lock(d_->mutex_);
    for (CardState& c : d_->cards_) {
      const kd::CardResources& mine = c.script.resources;
      if (mine.count != resources.count) continue;
      bool same = true;
      for (std::uint32_t i = 0; i < mine.count && same; ++i) {
        same = mine.items[i].type == resources.items[i].type &&
               mine.items[i].physical_address == resources.items[i].physical_address &&
               mine.items[i].port_address == resources.items[i].port_address &&
               mine.items[i].interrupt_handle == resources.items[i].interrupt_handle;
      }
      if (!same) continue;
      // A card has one registration at a time: a second attempt is refused until UnregisterCard
      // resets it to 0.
      if (c.held || c.registration != 0) return 0;
      c.sharable_at_registration = true;
      for (std::uint32_t i = 0; i < resources.count; ++i) {
        if (resources.items[i].type == kd::ItemType::Interrupt && resources.items[i].not_sharable)
          c.sharable_at_registration = false;
      }
      c.registration = d_->next_registration_++;
      return c.registration;
    }
    return d_->next_registration_++;  // resources of no scripted card: accepted, as a kernel would
  }

  // The hook is copied under the lock and called after its release, so it may call the driver's
  // own methods; the mutex is not recursive, and calling it inside would deadlock. It runs for an
  // unknown handle too.
  void UnregisterCard(std::uint32_t card_handle) override {
    std::function<void()> hook;
    {
      std::lock_guard lock(d_->mutex_);
      for (CardState& c : d_->cards_) {
        if (c.registration == card_handle) c.registration = 0;
      }
      hook = d_->on_unregister_;
    }
    if (hook) hook();
  }

  void RunTransfer(kd::Transfer& t) override {
    std::lock_guard lock(d_->mutex_);
    // Transfers issued here are looked up among the I/O regions by port address. One that hits no
    // region is only counted and leaves t.data as it was.
    const Region* r = d_->FindRegion(t.address, true, false);
    if (!r) {
      ++d_->unregistered_accesses_;
      return;
    }
    const unsigned width = CommandWidth(t.command);
    if (IsWriteCommand(t.command)) {
      d_->WriteLocked(*r, t.address, width, static_cast<std::uint16_t>(t.data), false, t.command, true);
    } else {
      t.data = d_->ReadLocked(*r, t.address, width, false, t.command, true);
    }
  }

  std::uint16_t MemRead(std::uint64_t address, unsigned width) override {
    std::lock_guard lock(d_->mutex_);
    // Direct access uses the user mapped address of a memory region. A miss is counted and reads
    // as 0.
    const Region* r = d_->FindRegion(address, false, false);
    if (!r) {
      ++d_->unregistered_accesses_;
      return 0;
    }
    return d_->ReadLocked(*r, address, width, false, {}, false);
  }

  void MemWrite(std::uint64_t address, unsigned width, std::uint16_t value) override {
    std::lock_guard lock(d_->mutex_);
    const Region* r = d_->FindRegion(address, false, false);
    if (!r) {
      ++d_->unregistered_accesses_;
      return;
    }
    d_->WriteLocked(*r, address, width, value, false, {}, false);
  }

  // Copies the acknowledge commands, as they are replayed at later interrupts. Clearing disabled
  // lets a card be enabled again after IntDisable. The raised, delivered and handled counts are
  // kept, so an interrupt raised before this call is still delivered by the next IntWait.
  bool IntEnable(kd::InterruptDescription& description) override {
    std::lock_guard lock(d_->mutex_);
    const int card = d_->CardOfInterrupt(description.interrupt_handle);
    if (card < 0 || d_->fail_int_enable_) return false;
    CardState& c = d_->cards_[card];
    ++c.enable_calls;
    c.acknowledge.assign(description.ack_commands, description.ack_commands + description.ack_count);
    c.options = description.options;
    c.enabled = true;
    c.disabled = false;
    c.wakes = 0;
    c.waiters.clear();
    return true;
  }

  // Blocks until the card is disabled, an interrupt is pending or a bare wake is due, in that
  // order of priority. One call delivers one interrupt: with three raised, three calls return
  // kIntRunning with rising counts. The reference c points into cards_ across the wait, so cards
  // have to be added before a thread waits here.
  void IntWait(kd::InterruptDescription& description) override {
    std::unique_lock lock(d_->mutex_);
    const int card = d_->CardOfInterrupt(description.interrupt_handle);
    if (card < 0) {
      description.stopped = kd::kIntStopped;
      return;
    }
    CardState& c = d_->cards_[card];
    c.waiting = true;
    ++c.wait_entries;
    // Entering again means the thread is done with what it was given before. After the first
    // interrupt delivered is 1, and this entry raises handled from 0 to 1, which releases
    // RaiseInterrupt.
    c.handled = c.delivered;
    c.waiters.insert(std::this_thread::get_id());
    d_->changed_.notify_all();
    d_->changed_.wait(lock, [&] { return c.disabled || c.raised > c.delivered || c.wakes > 0; });
    c.waiting = false;
    if (c.disabled) {
      description.stopped = kd::kIntStopped;
    } else if (c.raised > c.delivered) {
      ++c.delivered;
      // The acknowledge runs before the waiting thread gets control, so that thread finds its
      // register effects already in place.
      d_->RunAcknowledgeLocked(c);
      description.count = static_cast<std::uint32_t>(c.delivered);
      description.stopped = kd::kIntRunning;
    } else {
      --c.wakes;
      description.stopped = kd::kIntWaitAgain;
    }
    d_->changed_.notify_all();
  }

  void IntDisable(kd::InterruptDescription& description) override {
    std::lock_guard lock(d_->mutex_);
    const int card = d_->CardOfInterrupt(description.interrupt_handle);
    if (card < 0) return;
    CardState& c = d_->cards_[card];
    ++c.disable_calls;
    c.enabled = false;
    // Stays set until the next IntEnable, so an IntWait that starts after the disable returns at
    // once instead of blocking.
    c.disabled = true;
    d_->changed_.notify_all();
  }

 private:
  std::shared_ptr<RecordingDriver> d_;
  int open_call_;
};

// ---- the driver ------------------------------------------------------------

std::unique_ptr<kd::DriverHandle> RecordingDriver::Open() {
  std::lock_guard lock(mutex_);
  const int call = ++open_calls_;
  if (failing_opens_.count(call)) return nullptr;
  ++open_handles_;
  return std::make_unique<Handle>(shared_from_this(), call);
}

// Gives each memory or I/O resource a region by finding the BAR of the same kind and base address;
// the BAR's index becomes the space number in the log. A resource without a matching BAR gets no
// region, so accesses to it count as stray.
int RecordingDriver::AddCard(const ScriptedCard& card) {
  std::lock_guard lock(mutex_);
  const int position = static_cast<int>(cards_.size());
  CardState state;
  state.script = card;
  cards_.push_back(std::move(state));
  for (std::uint32_t i = 0; i < card.resources.count; ++i) {
    const kd::ResourceItem& item = card.resources.items[i];
    const bool memory = item.type == kd::ItemType::Memory;
    if (!memory && item.type != kd::ItemType::Io) continue;
    for (unsigned j = 0; j < 7; ++j) {
      const std::uint32_t bar = card.config[j];
      if (bar == 0 || ((bar & 1) != 0) == memory) continue;
      // The low bits of a BAR are flags, four for memory and two for I/O: 0xFEA08008 gives base
      // 0xFEA08000, 0xD101 gives 0xD100.
      const std::uint64_t base = memory ? (bar & ~0xFull) : (bar & ~0x3ull);
      if (base != (memory ? item.physical_address : item.port_address)) continue;
      regions_.push_back(Region{position, j, !memory, memory ? item.mapped_address : item.port_address,
                                item.transfer_address, item.bytes});
      break;
    }
  }
  return position;
}

// Version() looks this up at each call, so a change also reaches handles that are already open.
void RecordingDriver::SetVersion(std::uint32_t version) {
  std::lock_guard lock(mutex_);
  version_ = version;
}
void RecordingDriver::SetVersionOfOpen(int open_call, std::uint32_t version) {
  std::lock_guard lock(mutex_);
  version_of_open_[open_call] = version;
}
void RecordingDriver::FailOpen(int open_call) {
  std::lock_guard lock(mutex_);
  failing_opens_.insert(open_call);
}
void RecordingDriver::HoldCard(int card) {
  std::lock_guard lock(mutex_);
  cards_.at(card).held = true;
}
void RecordingDriver::FailIntEnable(bool fail) {
  std::lock_guard lock(mutex_);
  fail_int_enable_ = fail;
}
void RecordingDriver::SetRegister(int card, unsigned space, std::uint32_t offset, std::uint16_t value) {
  std::lock_guard lock(mutex_);
  registers_[{card, space, offset}] = value;
}
// Appends to values still queued; each read of the offset, acknowledge reads included, uses up
// one.
void RecordingDriver::QueueReads(int card, unsigned space, std::uint32_t offset, std::vector<std::uint16_t> values) {
  std::lock_guard lock(mutex_);
  auto& q = queued_[{card, space, offset}];
  q.insert(q.end(), values.begin(), values.end());
}

std::vector<RegisterAccess> RecordingDriver::Log() const {
  std::lock_guard lock(mutex_);
  return log_;
}
// Register values, queued reads and the access counters stay as they are.
void RecordingDriver::ClearLog() {
  std::lock_guard lock(mutex_);
  log_.clear();
}
std::vector<std::pair<std::uint32_t, std::uint16_t>> RecordingDriver::ChipWrites(int card) const {
  std::lock_guard lock(mutex_);
  std::vector<std::pair<std::uint32_t, std::uint16_t>> writes;
  for (const RegisterAccess& a : log_) {
    if (a.card == card && a.space == kChipSpace && a.write && !a.acknowledge) writes.emplace_back(a.offset, a.value);
  }
  return writes;
}
std::vector<std::uint32_t> RecordingDriver::ChipReads(int card) const {
  std::lock_guard lock(mutex_);
  std::vector<std::uint32_t> reads;
  for (const RegisterAccess& a : log_) {
    if (a.card == card && a.space == kChipSpace && !a.write && !a.acknowledge) reads.push_back(a.offset);
  }
  return reads;
}
int RecordingDriver::OpenHandles() const {
  std::lock_guard lock(mutex_);
  return open_handles_;
}
int RecordingDriver::OpenCalls() const {
  std::lock_guard lock(mutex_);
  return open_calls_;
}
int RecordingDriver::RegisteredCards() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(std::count_if(cards_.begin(), cards_.end(), [](const CardState& c) { return c.registration != 0; }));
}
int RecordingDriver::AccessesWhileUnregistered() const {
  std::lock_guard lock(mutex_);
  return unregistered_accesses_;
}
bool RecordingDriver::InterruptSharableAtRegistration(int card) const {
  std::lock_guard lock(mutex_);
  return cards_.at(card).sharable_at_registration;
}
// Holds the threads that entered IntWait since the last IntEnable, whether or not they are waiting
// now.
std::set<std::thread::id> RecordingDriver::WaitingThreads(int card) const {
  std::lock_guard lock(mutex_);
  return cards_.at(card).waiters;
}
int RecordingDriver::IntEnableCalls(int card) const {
  std::lock_guard lock(mutex_);
  return cards_.at(card).enable_calls;
}
int RecordingDriver::IntDisableCalls(int card) const {
  std::lock_guard lock(mutex_);
  return cards_.at(card).disable_calls;
}
// After an interrupt the read commands in this copy hold the data they last read.
std::vector<kd::Transfer> RecordingDriver::AcknowledgeProgram(int card) const {
  std::lock_guard lock(mutex_);
  return cards_.at(card).acknowledge;
}
std::uint32_t RecordingDriver::InterruptOptions(int card) const {
  std::lock_guard lock(mutex_);
  return cards_.at(card).options;
}

// The target is the card's running total, so earlier pending interrupts must be handled as well:
// with two still pending from RaiseInterruptNoWait, this one is the third and handled has to reach
// 3. On time-out the interrupt stays pending.
bool RecordingDriver::RaiseInterrupt(int card, std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  CardState& c = cards_.at(card);
  const int target = ++c.raised;
  changed_.notify_all();
  return changed_.wait_for(lock, timeout, [&] { return c.handled >= target && c.waiting; });
}

void RecordingDriver::RaiseInterruptNoWait(int card) {
  std::lock_guard lock(mutex_);
  ++cards_.at(card).raised;
  changed_.notify_all();
}

bool RecordingDriver::WakeWithoutInterrupt(int card, std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  CardState& c = cards_.at(card);
  // Taken before the wake, so the wait below ends only when the thread has entered IntWait anew,
  // not while it still sits in the old wait.
  const int entries = c.wait_entries;
  ++c.wakes;
  changed_.notify_all();
  return changed_.wait_for(lock, timeout, [&] { return c.wait_entries > entries && c.waiting; });
}

bool RecordingDriver::WaitUntilWaiting(int card, std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  CardState& c = cards_.at(card);
  return changed_.wait_for(lock, timeout, [&] { return c.waiting; });
}

bool RecordingDriver::WaitHandled(int card, int count, std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  CardState& c = cards_.at(card);
  return changed_.wait_for(lock, timeout, [&] { return c.handled >= count && c.waiting; });
}

void RecordingDriver::OnUnregister(std::function<void()> hook) {
  std::lock_guard lock(mutex_);
  on_unregister_ = std::move(hook);
}

// The range is half open, so base + bytes is already outside. The io flag keeps port numbers and
// memory addresses apart, and transfer_address selects the kernel view of a memory region instead
// of the user one.
const RecordingDriver::Region* RecordingDriver::FindRegion(std::uint64_t address, bool io, bool transfer_address) const {
  for (const Region& r : regions_) {
    if (r.io != io) continue;
    const std::uint64_t base = transfer_address ? r.transfer : r.base;
    if (address >= base && address < base + r.bytes) return &r;
  }
  return nullptr;
}

// The caller holds mutex_. A queued value comes first, then the value set for the register, then
// 0. Values are stored by exact offset, so a byte read at 0x127 does not return the upper half of
// a word set at 0x126.
std::uint16_t RecordingDriver::ReadLocked(const Region& r, std::uint64_t address, unsigned width, bool ack,
                                          kd::TransferCommand command, bool transfer) {
  const std::uint64_t base = (ack && !r.io) ? r.transfer : r.base;
  const auto offset = static_cast<std::uint32_t>(address - base);
  // An access to a card that is not registered is counted but still carried out and logged;
  // acknowledges are exempt.
  if (cards_[r.card].registration == 0 && !ack) ++unregistered_accesses_;
  const auto key = std::make_tuple(r.card, r.space, offset);
  std::uint16_t value = 0;
  auto q = queued_.find(key);
  if (q != queued_.end() && !q->second.empty()) {
    value = q->second.front();
    q->second.pop_front();
  } else if (auto it = registers_.find(key); it != registers_.end()) {
    value = it->second;
  }
  if (width == 1) value &= 0xFF;
  log_.push_back(RegisterAccess{r.card, r.space, offset, width, value, false, ack, command, transfer});
  return value;
}

// The caller holds mutex_. The offset must be taken from the same base FindRegion matched: the
// transfer address for a memory acknowledge, otherwise the port or mapped address.
void RecordingDriver::WriteLocked(const Region& r, std::uint64_t address, unsigned width, std::uint16_t value,
                                  bool ack, kd::TransferCommand command, bool transfer) {
  const std::uint64_t base = (ack && !r.io) ? r.transfer : r.base;
  const auto offset = static_cast<std::uint32_t>(address - base);
  if (cards_[r.card].registration == 0 && !ack) ++unregistered_accesses_;
  if (width == 1) value &= 0xFF;
  log_.push_back(RegisterAccess{r.card, r.space, offset, width, value, true, ack, command, transfer});
  // The bridge registers read back what was written; the chip's do not.
  if (r.space == kBridgeSpace) registers_[{r.card, r.space, offset}] = value;
}

int RecordingDriver::CardOfInterrupt(std::uint32_t interrupt_handle) const {
  for (std::size_t i = 0; i < cards_.size(); ++i) {
    const kd::CardResources& res = cards_[i].script.resources;
    for (std::uint32_t k = 0; k < res.count; ++k) {
      if (res.items[k].type == kd::ItemType::Interrupt && res.items[k].interrupt_handle == interrupt_handle)
        return static_cast<int>(i);
    }
  }
  return -1;
}

int RecordingDriver::CardOfSlot(const kd::PciSlot& slot) const {
  for (std::size_t i = 0; i < cards_.size(); ++i) {
    if (cards_[i].script.slot == slot) return static_cast<int>(i);
  }
  return -1;
}

// Replays the stored commands in order, with mutex_ held by the caller. Port commands are looked
// up by port, memory commands by kernel transfer address. A command that hits no region is counted
// and the rest still run.
void RecordingDriver::RunAcknowledgeLocked(CardState& card) {
  for (kd::Transfer& t : card.acknowledge) {
    const bool io = IsPortCommand(t.command);
    const Region* r = FindRegion(t.address, io, !io);
    if (!r) {
      ++unregistered_accesses_;
      continue;
    }
    const unsigned width = CommandWidth(t.command);
    if (IsWriteCommand(t.command)) WriteLocked(*r, t.address, width, static_cast<std::uint16_t>(t.data), true, t.command, true);
    else t.data = ReadLocked(*r, t.address, width, true, t.command, true);
  }
}

}  // namespace ravo_test
