#pragma once
// Counts every operator new of the test process while an AllocationCount
// lives, so a test can show that a real-time path allocates nothing; refuses
// large allocations while a RefusedAllocations lives, so a test can show how
// code fails when memory runs out. The replaced operators must be part of the
// executable itself: link the object library platform_allocation_count into
// the test program (and no other replacement of operator new).
#include <cstddef>

namespace platform::testing {

class AllocationCount {
 public:
  AllocationCount();   // starts counting from zero
  ~AllocationCount();  // stops counting
  AllocationCount(const AllocationCount&) = delete;
  AllocationCount& operator=(const AllocationCount&) = delete;
  long Allocations() const;
};

class RefusedAllocations {
 public:
  // Every operator new of at least `from` bytes throws std::bad_alloc.
  explicit RefusedAllocations(std::size_t from);
  ~RefusedAllocations();  // allocates as before
  RefusedAllocations(const RefusedAllocations&) = delete;
  RefusedAllocations& operator=(const RefusedAllocations&) = delete;
};

}  // namespace platform::testing
