// Several producer threads queue commands while the cycle fetches them and a
// reader polls the group: every queued command is fetched exactly once.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "QMXLPCI_50.h"
#include "cycle.h"
#include "interpolators.h"
#include "kernel.h"
#include "library_state.h"
#include "motion_control.h"
#include "queues.h"

namespace qmx {
namespace {

// Notes every fetched motion command by the id in its X target and finishes it at once.
class Recorder final : public Interpolators {
 public:
  // The array is borrowed and indexed by command id, so it needs a counter for every id queued and
  // must outlive the recorder.
  explicit Recorder(std::atomic<int>* seen) : seen_(seen) {}
  int Jog(GroupKernel& k) override { return Note(k); }
  int PointToPoint(GroupKernel& k) override { return Note(k); }
  int Line(GroupKernel& k) override { return Note(k); }
  int Arc(GroupKernel& k) override { return Note(k); }
  int Helix(GroupKernel& k) override { return Note(k); }
  void DecelerateToStop(GroupKernel& k, std::uint16_t) override { SetGroupState(k, kGroupHeld); }
  void ReplanPath(GroupKernel&) override {}
  void ReplanPointToPoint(GroupKernel&) override {}

 private:
  int Note(GroupKernel& k) {
    // Relaxed order is enough here: the exact counts are checked only after the cycle thread has
    // been joined.
    seen_[static_cast<int>(k.currentCommand.target[0])].fetch_add(1, std::memory_order_relaxed);
    k.commandDone = 1;
    SetGroupStatusBits(k, kStatusCommandFinished, 0);
    return -1;
  }
  std::atomic<int>* seen_;
};

TEST(QueueStress, ProducersAgainstTheCycle) {
  ResetLibraryStateForTests();
  constexpr int kProducers = 4;
  constexpr int kPerProducer = 1500;
  static std::atomic<int> seen[kProducers * kPerProducer];
  // The array is static, so a repeated run in the same process would otherwise start with the
  // counts of the run before.
  for (auto& s : seen) s = 0;
  Recorder recorder(seen);
  InstallInterpolators(&recorder);
  QMX_EnableSimulation();
  ASSERT_EQ(QMX_CreateGroup(0, 1, 2, -1, -1, -1, 0), 0);
  ASSERT_EQ(QMX_InitSystem(5, nullptr, 0), 0);
  // A size of 16 against 6000 commands lets the producers run into a full queue, so the retry
  // below is exercised as well.
  ASSERT_TRUE(SetQueueSize(0, 16));

  std::atomic<bool> stop{false};
  std::atomic<int> queued{0};

  std::thread cycle([&] {
    while (!stop.load()) QMX_SimulationRoutine();
  });
  std::thread reader([&] {
    CUR_COMMAND info;
    while (!stop.load()) {
      QMX_GetCurCommand(&info, 0);
      QMX_CheckIPOStatus(0, 1);
      MotionStatus(0);
    }
  });
  std::vector<std::thread> producers;
  for (int p = 0; p < kProducers; ++p) {
    producers.emplace_back([&, p] {
      IpoCommand line{};
      line.code = QMX_CMD_LINE;
      line.speed = 1.0;
      for (int n = 0; n < kPerProducer; ++n) {
        // The id ranges of the producers do not overlap: producer 2 with n = 7 queues 2 x 1500 + 7
        // = 3007, and all ids lie in 0 to 5999.
        line.target[0] = p * kPerProducer + n;
        std::int32_t index;
        while ((index = EnqueueMotionCommand(line, 0)) == QMX_QUEUE_FULL) std::this_thread::yield();
        // A fatal assertion leaves only this lambda; the commands this producer did not queue then
        // show in the total checked at the end.
        ASSERT_GE(index, 0);
        queued.fetch_add(1);
      }
    });
  }
  // Once the producers are joined, queued is final and can serve as the target of the wait below.
  for (std::thread& t : producers) t.join();

  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  int fetched = 0;
  while (std::chrono::steady_clock::now() < deadline) {
    fetched = 0;
    // An id counts once however often it was seen, so a duplicate passes here and is caught by the
    // per-id check at the end.
    for (const auto& s : seen) fetched += s.load() > 0;
    if (fetched == queued.load()) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  stop = true;
  cycle.join();
  reader.join();

  EXPECT_EQ(queued.load(), kProducers * kPerProducer);
  EXPECT_EQ(fetched, queued.load()) << "every accepted command was fetched";
  for (int id = 0; id < kProducers * kPerProducer; ++id) EXPECT_EQ(seen[id].load(), 1) << "command " << id;
  QMX_CloseSystem();
  ResetLibraryStateForTests();
}

}  // namespace
}  // namespace qmx
