#pragma once
// Control and inspection of one simulated card and its stage, for tests and
// tools. Every call takes the card's lock briefly and is safe from any
// thread, the card's interrupt thread included.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "marvek_sim/config.h"

namespace marvek_sim {

class SimCard;

enum class EncoderFault { None, Stall, Lag, Reversed };
enum class ResourceFault { None, NoInterruptItem, TwoInterruptItems, BarMismatch };

struct TraceEntry {
  std::uint64_t time_ticks = 0;  // simulated time in 0.1 us
  int space = 0;                 // 1 bridge, 2 chip
  std::uint32_t offset = 0;
  std::uint16_t value = 0;
  unsigned width = 2;            // bytes
  bool write = false;
  bool kernel = false;           // run by the acknowledge program
};

class Card {
 public:
  explicit Card(SimCard& sim) : sim_(sim) {}

  int Index() const;
  CardModel Model() const;

  // Stage and counters.
  std::int64_t AxisPosition(int axis) const;  // whole pulses, physical
  double AxisPositionExact(int axis) const;
  std::int32_t OutputCounter(int axis) const;  // live, not the latched copy
  std::int32_t EncoderCount(int channel) const;
  std::int32_t EncoderLatch(int channel) const;
  std::int32_t LoopError(int axis) const;
  int FifoStock(int axis) const;
  std::uint64_t FifoUnderruns(int axis) const;
  std::uint64_t FifoOverflows(int axis) const;
  bool EngineRunning() const;
  bool WatchdogTripped() const;
  std::uint64_t Cycles() const;
  std::uint64_t InterruptsDelivered() const;
  // Real time: CLOCK_MONOTONIC nanoseconds at which cycle n (1 = the first,
  // as counted by Cycles()) was due; 0 for a cycle not yet run or more than
  // kDueHistory cycles back.
  static constexpr std::uint64_t kDueHistory = 1024;
  std::uint64_t CycleDueNs(std::uint64_t cycle) const;

  // Outputs as the machine sees them (on = conducting).
  bool OutputOn(int ldo_bit) const;
  bool ServoOn(int axis) const;
  bool PositionReady() const;
  bool PulseOutputSelected() const;
  double DacVolts(int channel) const;
  std::uint16_t RemoteOutput(int set, int port, int word) const;

  // Inputs.
  void PressEmergencyStop(bool pressed);
  void Supply24V(bool present);
  // Levels (1 = contact open) of the inputs that no stage signal drives.
  void SetGeneralInputs(std::uint32_t ldi, std::uint32_t dfi);
  void PushAxis(int axis, std::int64_t pulses);
  void SetAuxEncoder(int channel, std::int64_t counts);  // channels 6-8
  void SetAdcInput(int channel, double volts);
  void SetRemoteInput(int set, int port, int word, std::uint16_t value);
  void SetRemoteStatus(int set, std::uint16_t status);

  // Faults.
  void SetInUseElsewhere(bool in_use);  // another process holds the card
  void SetResourceFault(ResourceFault fault);
  void SetNeverInterrupts(bool never);
  // The interrupt thread gets no interrupt for this many cycles (the FIFO runs dry).
  void StallInterruptThread(unsigned cycles);
  void SetEncoderFault(int channel, EncoderFault fault, unsigned lag_cycles = 0);

  // Register trace with simulated time; capacity 0 switches it off.
  void EnableTrace(std::size_t capacity);
  std::vector<TraceEntry> Trace() const;
  void ClearTrace();

 private:
  SimCard& sim_;
};

}  // namespace marvek_sim
