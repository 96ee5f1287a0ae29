/*
 * Replaces the global operator new and delete with versions over malloc and free that consult
 * process-wide atomics on each request. The guard classes at the end hold no state of their own
 * and only set and clear those atomics. Two guards of one kind alive together therefore share one
 * setting, and the first destroyed ends it for both.
 */
#include "platform/allocation_count.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<bool> g_counting{false};
std::atomic<long> g_allocations{0};
// Zero when nothing is refused.
std::atomic<std::size_t> g_refuse_from{0};
}  // namespace

void* operator new(std::size_t size) {
  const std::size_t refuse_from = g_refuse_from.load(std::memory_order_relaxed);
  // Refusal comes before the count, so a refused request is not counted. With 4096 set, 4096 bytes
  // throw and 4095 go through.
  if (refuse_from != 0 && size >= refuse_from) throw std::bad_alloc();
  if (g_counting.load(std::memory_order_relaxed)) g_allocations.fetch_add(1, std::memory_order_relaxed);
  // malloc(0) may return null, which would pass for exhausted memory.
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return operator new(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }

// Every operator new above takes its memory from malloc, so free is the match;
// GCC cannot see that through the replacement and warns.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace platform::testing {

AllocationCount::AllocationCount() {
  // Zeroed before counting starts, so nothing counted is wiped.
  g_allocations.store(0);
  g_counting.store(true);
}
AllocationCount::~AllocationCount() { g_counting.store(false); }
long AllocationCount::Allocations() const { return g_allocations.load(); }

RefusedAllocations::RefusedAllocations(std::size_t from) { g_refuse_from.store(from); }
RefusedAllocations::~RefusedAllocations() { g_refuse_from.store(0); }

}  // namespace platform::testing
