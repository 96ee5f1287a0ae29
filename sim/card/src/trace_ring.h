/*
 * Capacity zero turns recording off; once full, Record overwrites the oldest entry. There is no
 * lock here: SimCard keeps the ring under its mutex.
 */
#pragma once
// Register accesses kept in a fixed ring; recording never allocates.
#include <cstddef>
#include <vector>

#include "marvek_sim/card.h"

namespace marvek_sim {

class TraceRing {
 public:
  void Resize(std::size_t capacity) {
    entries_.assign(capacity, TraceEntry{});
    next_ = size_ = 0;
  }
  bool Enabled() const { return !entries_.empty(); }
  void Record(const TraceEntry& entry) {
    if (entries_.empty()) return;
    entries_[next_] = entry;
    next_ = (next_ + 1) % entries_.size();
    if (size_ < entries_.size()) ++size_;
  }
  std::vector<TraceEntry> Snapshot() const {  // oldest first
    std::vector<TraceEntry> out;
    out.reserve(size_);
    // With capacity 4 after 6 records, next_ is 2 and size_ 4, so reading starts at 2. The divisor
    // 1 avoids a modulo by zero.
    const std::size_t start = (next_ + entries_.size() - size_) % (entries_.empty() ? 1 : entries_.size());
    for (std::size_t i = 0; i < size_; ++i) out.push_back(entries_[(start + i) % entries_.size()]);
    return out;
  }
  void Clear() { next_ = size_ = 0; }

 private:
  std::vector<TraceEntry> entries_;
  std::size_t next_ = 0;
  std::size_t size_ = 0;
};

}  // namespace marvek_sim
