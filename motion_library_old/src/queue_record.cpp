/*
 * Copies elements through a fixed ring without a lock. A release store of an index, paired with
 * the other side's acquire load, hands over a filled or a freed slot. Equal indices mean empty, so
 * one slot stays unused to tell full from empty.
 */
#include "queue_record.h"

namespace pelmor {

// The relaxed stores order nothing between threads, so this must finish before either side uses
// the ring.
void QueueInit(QueueRecord& q, bool plain) {
  q.nWrite.store(0, std::memory_order_relaxed);
  q.nRead.store(0, std::memory_order_relaxed);
  q.nKind = plain ? QueueKind::Plain : QueueKind::Counted;
  if (!plain && q.count) q.count->store(0, std::memory_order_relaxed);
}

int QueueInsert(QueueRecord& q, const void* element) {
  const std::uint32_t write = q.nWrite.load(std::memory_order_relaxed);
  std::uint32_t next = write + 1;
  if (next >= static_cast<std::uint32_t>(q.nCapacity)) next = 0;
  // At capacity 4 with read at 0 and write at 3, next wraps to 0: full with three elements.
  if (next == q.nRead.load(std::memory_order_acquire)) return kQueueFull;
  std::memcpy(q.pData + static_cast<std::size_t>(write) * q.nElementSize, element, q.nElementSize);
  q.nWrite.store(next, std::memory_order_release);
  if (q.nKind == QueueKind::Counted && q.count) q.count->fetch_add(1, std::memory_order_relaxed);
  return kQueueDone;
}

int QueueRemove(QueueRecord& q, void* out) {
  const std::uint32_t read = q.nRead.load(std::memory_order_relaxed);
  if (read == q.nWrite.load(std::memory_order_acquire)) {
    if (q.nKind == QueueKind::Counted && q.count) q.count->store(0, std::memory_order_relaxed);
    return kQueueEmpty;
  }
  std::memcpy(out, q.pData + static_cast<std::size_t>(read) * q.nElementSize, q.nElementSize);
  std::uint32_t next = read + 1;
  if (next >= static_cast<std::uint32_t>(q.nCapacity)) next = 0;
  q.nRead.store(next, std::memory_order_release);
  if (q.nKind == QueueKind::Counted && q.count) {
    // The writer counts after publishing, so the reader may subtract first; a count that would
    // fall below 0 is set back to 0.
    if (q.count->fetch_sub(1, std::memory_order_relaxed) <= 0) q.count->store(0, std::memory_order_relaxed);
  }
  return kQueueDone;
}

void* QueueHead(QueueRecord& q) {
  const std::uint32_t read = q.nRead.load(std::memory_order_relaxed);
  if (read == q.nWrite.load(std::memory_order_acquire)) return nullptr;
  return q.pData + static_cast<std::size_t>(read) * q.nElementSize;
}

bool QueueIsEmpty(const QueueRecord& q) {
  return q.nRead.load(std::memory_order_acquire) == q.nWrite.load(std::memory_order_acquire);
}

void QueueFlush(QueueRecord& q) {
  // Elements inserted after this load of nWrite stay in the ring.
  q.nRead.store(q.nWrite.load(std::memory_order_acquire), std::memory_order_release);
  if (q.nKind == QueueKind::Counted && q.count) q.count->store(0, std::memory_order_relaxed);
}

}  // namespace pelmor
