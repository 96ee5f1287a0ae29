#pragma once
// Counts every operator new of the test process while an AllocationCount
// lives, so a test can show that a real-time path allocates nothing. The
// counting operators must be part of the executable itself: link the object
// library platform_allocation_count into the test program.
namespace platform::testing {

class AllocationCount {
 public:
  AllocationCount();   // starts counting from zero
  ~AllocationCount();  // stops counting
  AllocationCount(const AllocationCount&) = delete;
  AllocationCount& operator=(const AllocationCount&) = delete;
  long Allocations() const;
};

}  // namespace platform::testing
