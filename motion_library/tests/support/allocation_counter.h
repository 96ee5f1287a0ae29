#pragma once
// Counts every operator new of the test process while counting is on, so a
// test can show that the real-time cycle allocates nothing. The counting
// operators live in allocation_counter.cpp: add that file to the SOURCES of
// the test executable itself (a replacement operator new in a static library
// is not reliably linked).

namespace qmx::test {

class AllocationCount {
 public:
  AllocationCount();   // starts counting from zero
  ~AllocationCount();  // stops counting
  AllocationCount(const AllocationCount&) = delete;
  AllocationCount& operator=(const AllocationCount&) = delete;
  long Allocations() const;
};

}  // namespace qmx::test
