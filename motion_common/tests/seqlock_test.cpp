// A record read while its one writer stores it is never torn: every copy a
// reader takes is one whole record the writer stored, and a reader never sees
// an older record after a newer one. Run under ThreadSanitizer as well.
#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

#include "motion_common/seqlock.h"

namespace motion_common {
namespace {

// Five words and a tail, all stamped with the same store number: a copy
// mixing two stores shows at once. Not a multiple of the word size.
struct Stamped {
  std::uint64_t words[5];
  std::uint32_t tail;
};

Stamped StampOf(std::uint64_t n) {
  Stamped s{};
  for (std::uint64_t& w : s.words) w = n;
  s.tail = static_cast<std::uint32_t>(n);
  return s;
}

bool Whole(const Stamped& s) {
  for (std::uint64_t w : s.words)
    if (w != s.words[0]) return false;
  return s.tail == static_cast<std::uint32_t>(s.words[0]);
}

TEST(Seqlock, ReadersNeverSeeATornOrOlderRecord) {
  constexpr std::uint64_t kStores = 100000;
  constexpr int kReaders = 2;
  Seqlock<Stamped> record;
  ASSERT_TRUE(Whole(record.Load()));
  ASSERT_EQ(record.Load().words[0], 0u) << "starts as a zero record";

  struct Tally {
    std::uint64_t reads = 0, torn = 0, backwards = 0;
  };
  std::vector<Tally> tallies(kReaders);
  std::vector<std::thread> readers;
  for (int r = 0; r < kReaders; ++r) {
    readers.emplace_back([&record, &tally = tallies[r]] {
      // Until the last store is seen: a lasting fact, reached once the writer ends.
      for (std::uint64_t last = 0; last != kStores;) {
        const Stamped s = record.Load();
        ++tally.reads;
        if (!Whole(s)) {
          ++tally.torn;
          continue;
        }
        if (s.words[0] < last) ++tally.backwards;
        last = s.words[0];
      }
    });
  }
  for (std::uint64_t n = 1; n <= kStores; ++n) record.Store(StampOf(n));
  for (std::thread& t : readers) t.join();

  for (const Tally& t : tallies) {
    EXPECT_GT(t.reads, 0u);
    EXPECT_EQ(t.torn, 0u) << "of " << t.reads << " reads";
    EXPECT_EQ(t.backwards, 0u) << "of " << t.reads << " reads";
  }
}

}  // namespace
}  // namespace motion_common
