#pragma once
// One group of six axes on the library's simulated card, driven cycle by
// cycle, with every interpolation step of the group recorded.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "QMXLPCI_50.h"
#include "group_kernel.h"
#include "interpolators.h"
#include "qmx_testing/sim_fixture.h"

namespace qmx::test {

// The library's own simulation mode with its ideal card, driven on the test's
// thread; or the simulated card in lockstep, through the card driver and its
// interrupt thread.
enum class CardKind { kIdeal, kLockstep };

using Axes = std::array<double, 6>;

struct AxisSetup {
  std::uint32_t ppr = 1000;
  double pitch = 1.0;
  double gear = 1.0;
  std::uint16_t rpm = 6000;  // 100 units/s with pitch 1 and gear 1
};

// One interpolation step: what ran and where it left the group.
struct Step {
  std::uint16_t code = 0;  // the running command, or 0x100D for a stop step
  std::int32_t result = 0;
  std::int32_t phase = 0;
  std::int32_t segmentState = 0;
  Axes position{};  // machine coordinates of the output
  std::array<std::int32_t, 6> sentBefore{};  // whole pulses staged before this step
  double cruise = 0.0;
  double accTime = 0.0;
  double decTime = 0.0;
  std::int32_t accShape = 0;
  std::int32_t decShape = 0;
  Axes axisCruise{};
  Axes axisAccTime{};
  Axes axisDecTime{};
};

// Records each step of the library's own interpolators.
class StepRecorder final : public Interpolators {
 public:
  int Jog(GroupKernel& k) override { return Note(k, kCodeJogValue, DefaultInterpolators().Jog(k)); }
  int PointToPoint(GroupKernel& k) override { return Note(k, kCodePtpValue, DefaultInterpolators().PointToPoint(k)); }
  int Line(GroupKernel& k) override { return Note(k, kCodeLineValue, DefaultInterpolators().Line(k)); }
  int Arc(GroupKernel& k) override { return Note(k, kCodeArcValue, DefaultInterpolators().Arc(k)); }
  int Helix(GroupKernel& k) override { return Note(k, kCodeHelixValue, DefaultInterpolators().Helix(k)); }
  void DecelerateToStop(GroupKernel& k, std::uint16_t code) override {
    DefaultInterpolators().DecelerateToStop(k, code);
    Note(k, 0x100D, k.interpolationResult);
  }
  void ReplanPath(GroupKernel& k) override { DefaultInterpolators().ReplanPath(k); }
  void ReplanPointToPoint(GroupKernel& k) override { DefaultInterpolators().ReplanPointToPoint(k); }

  std::vector<Step> steps;
  // Called after each recorded step; a test raises its requests here.
  std::function<void(GroupKernel&, const Step&)> afterStep;

 private:
  static constexpr std::uint16_t kCodeJogValue = QMX_CMD_JOG;
  static constexpr std::uint16_t kCodePtpValue = QMX_CMD_PTP;
  static constexpr std::uint16_t kCodeLineValue = QMX_CMD_LINE;
  static constexpr std::uint16_t kCodeArcValue = QMX_CMD_ARC;
  static constexpr std::uint16_t kCodeHelixValue = QMX_CMD_HELIX;
  int Note(GroupKernel& k, std::uint16_t code, int result);
};

class SimulatedGroup {
 public:
  explicit SimulatedGroup(int periodMs = 5, AxisSetup axes = {}, double maxSpeed = 100.0,
                          CardKind card = CardKind::kIdeal);
  ~SimulatedGroup();
  SimulatedGroup(const SimulatedGroup&) = delete;
  SimulatedGroup& operator=(const SimulatedGroup&) = delete;

  bool opened() const { return opened_; }

  // Restarts the kernel on a cycle time that is not whole milliseconds (as a
  // card really runs it, e.g. 4.9152 ms for 5 ms asked); ideal card only.
  void UsePeriod(double ms);

  int group() const { return 0; }
  GroupKernel& kernel();
  double period() const;
  double pulsesPerUnit(int axis);

  // Queues a raw record; false when the queue refused it.
  bool Queue(const IPO_COMMAND& record);
  // Runs simulated cycles until the group is idle with nothing queued or to
  // send; false when it is still busy after `cycleLimit` cycles.
  bool RunToIdle(int cycleLimit = 100000);
  // Runs cycles until `done` holds; false after `cycleLimit` cycles.
  bool RunUntil(const std::function<bool()>& done, int cycleLimit = 100000);

  // Whole pulses the simulated card put out on the axis's channel.
  std::int32_t PulsesSent(int axis);
  Axes Position();  // nominal machine coordinates

  void RaiseHold();
  void RaiseContinue();

  StepRecorder recorder;

 private:
  void Cycle();
  std::optional<qmx_testing::SimulatedCardLibrary> card_;
  bool opened_ = false;
};

// ---- records ----------------------------------------------------------------

struct Ramps {
  std::int32_t accSteps = 60;
  std::int32_t decSteps = 60;
  std::uint8_t accShape = 1;
  std::uint8_t decShape = 1;
};

IPO_COMMAND LineRecord(const Axes& target, double feed, Ramps ramps = {});
IPO_COMMAND ArcRecord(const Axes& target, const std::array<double, 3>& centre, std::int32_t direction,
                      std::uint16_t plane, double feed, Ramps ramps = {});
IPO_COMMAND SpaceArcRecord(const Axes& target, const std::array<double, 3>& centre,
                           const std::array<double, 3>& via, std::int32_t direction, double feed, Ramps ramps = {});
IPO_COMMAND HelixRecord(const Axes& target, const std::array<double, 3>& centre, std::int32_t direction,
                        std::uint16_t plane, double pitch, double feed, Ramps ramps = {});
IPO_COMMAND PointToPointRecord(const Axes& target, double ratio, const std::array<Ramps, 6>& ramps);
IPO_COMMAND PointToPointRecord(const Axes& target, double ratio, Ramps ramps = {});
IPO_COMMAND JogRecord(const Axes& target, double ratio, Ramps ramps = {});
IPO_COMMAND SwitchRecord(std::uint16_t code);

}  // namespace qmx::test
