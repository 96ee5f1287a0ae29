/*
 * Checks a fixed-capacity first-in, first-out queue at its edges: full, empty, wrapped, flushed
 * and without storage. Resize has to succeed before Push can store anything, and Get's second
 * argument chooses between taking the oldest entry and only looking at it. Each test builds its
 * own ring and uses it from one thread.
 */
#include "ring_buffer.h"

#include <gtest/gtest.h>

namespace qmx {
namespace {

TEST(RingBuffer, FillsDrainsAndWrapsAtCapacityTwo) {
  RingBuffer<int> ring;
  ASSERT_TRUE(ring.Resize(2));
  EXPECT_TRUE(ring.Push(1));
  EXPECT_TRUE(ring.Push(2));
  EXPECT_EQ(ring.Count(), 2);
  EXPECT_FALSE(ring.Push(3)) << "full";
  int out = 0;
  ASSERT_TRUE(ring.Get(out, true));
  EXPECT_EQ(out, 1);
  EXPECT_EQ(ring.Count(), 1);
  // With capacity 2 this entry lands in the slot 1 has left, so reading it back needs the read
  // position to wrap.
  EXPECT_TRUE(ring.Push(3)) << "the freed slot takes the next entry";
  EXPECT_EQ(ring.Count(), 2);
  ASSERT_TRUE(ring.Get(out, true));
  EXPECT_EQ(out, 2);
  ASSERT_TRUE(ring.Get(out, true));
  EXPECT_EQ(out, 3);
  EXPECT_FALSE(ring.Get(out, true));
}

TEST(RingBuffer, PeekLeavesTheEntryAndAnEmptyPeekLeavesTheDestination) {
  RingBuffer<int> ring;
  ASSERT_TRUE(ring.Resize(4));
  int out = 77;
  EXPECT_FALSE(ring.Get(out, false));
  EXPECT_EQ(out, 77);
  ring.Push(5);
  EXPECT_TRUE(ring.Get(out, false));
  EXPECT_EQ(out, 5);
  EXPECT_EQ(ring.Count(), 1);
}

TEST(RingBuffer, FlushOfAFullRingEmptiesIt) {
  RingBuffer<int> ring;
  ASSERT_TRUE(ring.Resize(3));
  for (int i = 0; i < 3; ++i) ring.Push(i);
  // Flushed from full on purpose: in a ring, full and empty can have equal read and write
  // positions.
  ring.Flush();
  EXPECT_EQ(ring.Count(), 0);
  EXPECT_TRUE(ring.Push(9));
  int out = 0;
  ASSERT_TRUE(ring.Get(out, true));
  EXPECT_EQ(out, 9);
}

TEST(RingBuffer, WithoutABufferNothingGoesInOrOut) {
  RingBuffer<int> ring;
  int out = 0;
  EXPECT_FALSE(ring.Push(1));
  EXPECT_FALSE(ring.Get(out, true));
  EXPECT_EQ(ring.Count(), 0);
  for (const int bad : {0, -3}) EXPECT_FALSE(ring.Resize(bad));
  ASSERT_TRUE(ring.Resize(2));
  ring.Push(1);
  EXPECT_FALSE(ring.Resize(0)) << "a refused size keeps the queue";
  EXPECT_EQ(ring.Count(), 1);
  ASSERT_TRUE(ring.Resize(5));
  EXPECT_EQ(ring.Count(), 0) << "a new size drops the content";
  ring.Release();
  EXPECT_FALSE(ring.Push(1));
}

}  // namespace
}  // namespace qmx
