#pragma once
// The lock-free ring with one writer and one reader.
//
// The writer owns nWrite, the reader nRead; an element is copied before its
// index moves, so each side only sees whole elements. A ring of capacity N
// holds N - 1 elements. A counted ring keeps an approximate element count
// that both sides change.
#include <atomic>
#include <cstdint>
#include <cstring>

namespace pelmor {

enum class QueueKind : std::uint32_t { Counted = 1002, Plain = 1003 };
enum QueueResult : int { kQueueDone = 0, kQueueFull = 3, kQueueEmpty = 4 };

struct QueueRecord {
  QueueKind nKind = QueueKind::Plain;
  std::int32_t nCapacity = 0;
  std::uint32_t nElementSize = 0;
  std::atomic<std::uint32_t> nWrite{0};
  std::atomic<std::uint32_t> nRead{0};
  unsigned char* pData = nullptr;
  std::atomic<std::int32_t>* count = nullptr;  // the group's QueueCount of a counted ring
};

// The caller has set nCapacity, nElementSize, pData (and count for a counted ring).
void QueueInit(QueueRecord& q, bool plain);
int QueueInsert(QueueRecord& q, const void* element);
int QueueRemove(QueueRecord& q, void* out);
bool QueueIsEmpty(const QueueRecord& q);
// The element at the read index, left in the ring; null when it is empty.
// Only the reader may call it, and only the reader may change the element.
void* QueueHead(QueueRecord& q);
// Drops every element; only the reader may call it.
void QueueFlush(QueueRecord& q);

}  // namespace pelmor
