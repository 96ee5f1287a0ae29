#pragma once
// Fixed-capacity circular buffer of whole entries, guarded by one lock that is
// held only while one entry is copied and the indices are moved.
//
// Producers and the consumer live on different threads (callers queue
// commands, the interrupt thread fetches them), so the full test of Push and
// the empty test of Get are made under the lock. The count of entries and the
// capacity are kept beside the indices as well, so that an empty or a full
// buffer is seen, and entries are counted, without the lock: the cycle asks
// every group's queues at every step, and most are empty or full. The buffer
// is allocated only by Resize; Push, Get and Flush never allocate.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <new>
#include <type_traits>

namespace qmx {

template <class Entry>
class RingBuffer {
  static_assert(std::is_trivially_copyable_v<Entry>);

 public:
  RingBuffer() = default;
  RingBuffer(const RingBuffer&) = delete;
  RingBuffer& operator=(const RingBuffer&) = delete;

  // Replaces the buffer by an empty one of `capacity` entries; queued content is
  // lost. False (and nothing changed) for a capacity of 0 or less; false and no
  // buffer when the allocation fails.
  bool Resize(std::int32_t capacity) {
    if (capacity <= 0) return false;
    std::unique_ptr<Entry[]> fresh(new (std::nothrow) Entry[static_cast<std::size_t>(capacity)]);
    std::unique_ptr<Entry[]> old;
    std::lock_guard lock(mutex_);
    old = std::move(buffer_);
    buffer_ = std::move(fresh);
    capacity_ = buffer_ ? capacity : 0;
    read_ = 0;
    write_ = 0;
    size_.store(0, std::memory_order_release);
    room_.store(capacity_, std::memory_order_release);
    return capacity_ != 0;
  }

  // Drops the buffer; every later Push and Get fails until the next Resize.
  void Release() {
    std::unique_ptr<Entry[]> old;
    std::lock_guard lock(mutex_);
    old = std::move(buffer_);
    capacity_ = 0;
    read_ = 0;
    write_ = 0;
    size_.store(0, std::memory_order_release);
    room_.store(0, std::memory_order_release);
  }

  bool Push(const Entry& entry) {
    if (size_.load(std::memory_order_acquire) == room_.load(std::memory_order_acquire)) return false;  // full, or none
    std::lock_guard lock(mutex_);
    if (!buffer_ || write_ == kFull) return false;
    buffer_[write_] = entry;
    write_ = Next(write_);
    if (write_ == read_) write_ = kFull;
    size_.store(CountLocked(), std::memory_order_release);
    return true;
  }

  // Copies the oldest entry out; with pop it is removed, without it is a peek.
  // False when there is nothing to read; the destination is then untouched.
  bool Get(Entry& destination, bool pop) {
    if (size_.load(std::memory_order_acquire) == 0) return false;
    std::lock_guard lock(mutex_);
    if (!buffer_ || CountLocked() == 0) return false;
    destination = buffer_[read_];
    if (pop) {
      const std::int32_t taken = read_;
      read_ = Next(read_);
      if (write_ == kFull) write_ = taken;
      size_.store(CountLocked(), std::memory_order_release);
    }
    return true;
  }

  void Flush() {
    std::lock_guard lock(mutex_);
    write_ = read_;
    size_.store(0, std::memory_order_release);
  }

  std::int32_t Count() const { return size_.load(std::memory_order_acquire); }

 private:
  static constexpr std::int32_t kFull = -1;

  // The index after `i`, round the end (no division on the cycle's path).
  std::int32_t Next(std::int32_t i) const { return i + 1 == capacity_ ? 0 : i + 1; }

  std::int32_t CountLocked() const {
    if (write_ == kFull) return capacity_;
    return write_ - read_ + (write_ < read_ ? capacity_ : 0);
  }

  std::mutex mutex_;
  std::unique_ptr<Entry[]> buffer_;
  std::int32_t capacity_ = 0;
  std::int32_t read_ = 0;
  std::int32_t write_ = 0;  // kFull while every slot holds an entry
  std::atomic<std::int32_t> size_{0};  // CountLocked() as of the last change
  std::atomic<std::int32_t> room_{0};  // capacity_ as of the last change
};

}  // namespace qmx
