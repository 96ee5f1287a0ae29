/*
 * Gives tests and tools a view into one simulated card and a hand on its surroundings. Reads pass
 * a lambda to sim_.Inspect, which sees the state as const; alterations pass one to sim_.Change.
 * Card itself stores no results, so each read asks the simulation anew. New accessors should take
 * the same two paths and return values, not references into the state.
 */
#include "marvek_sim/card.h"

#include "fixed_point.h"
#include "sim_card.h"

namespace marvek_sim {
namespace {
using State = SimCard::State;

// The ready output follows the servo outputs, which start at 16 with one per axis: axes 0-3 take
// 16-19, leaving 20, and axes 0-5 take 16-21, leaving 22.
int PositionReadyOutput(CardModel model) { return model == CardModel::FourAxis ? 20 : 22; }
constexpr int kPulseSelectOutput = 23;
constexpr int kServoOutput = 16;
}  // namespace

int Card::Index() const { return sim_.Index(); }
CardModel Card::Model() const { return sim_.Config().model; }

std::int64_t Card::AxisPosition(int axis) const {
  return sim_.Inspect([&](const State& s) { return s.stage.WholePosition(axis); });
}
// The stage position counts fractions of a pulse. The cast to double comes before the division so
// that the fraction is kept.
double Card::AxisPositionExact(int axis) const {
  return sim_.Inspect([&](const State& s) { return static_cast<double>(s.stage.Position(axis)) / kOnePulse; });
}
std::int32_t Card::OutputCounter(int axis) const {
  return sim_.Inspect([&](const State& s) { return s.pulses.Counter(axis); });
}
std::int32_t Card::EncoderCount(int channel) const {
  return sim_.Inspect([&](const State& s) { return s.encoders.Count(channel); });
}
std::int32_t Card::EncoderLatch(int channel) const {
  return sim_.Inspect([&](const State& s) { return s.encoders.Latch(channel); });
}
std::int32_t Card::LoopError(int axis) const {
  return sim_.Inspect([&](const State& s) { return s.loop.Error(axis); });
}
int Card::FifoStock(int axis) const {
  return sim_.Inspect([&](const State& s) { return s.pulses.Stock(axis); });
}
std::uint64_t Card::FifoUnderruns(int axis) const {
  return sim_.Inspect([&](const State& s) { return s.pulses.Underruns(axis); });
}
std::uint64_t Card::FifoOverflows(int axis) const {
  return sim_.Inspect([&](const State& s) { return s.pulses.Overflows(axis); });
}
bool Card::EngineRunning() const {
  return sim_.Inspect([&](const State& s) { return s.pulses.EngineRunning(); });
}
bool Card::WatchdogTripped() const {
  return sim_.Inspect([&](const State& s) { return s.local.WatchdogTripped(); });
}
std::uint64_t Card::Cycles() const {
  return sim_.Inspect([&](const State& s) { return s.cycles; });
}
std::uint64_t Card::InterruptsDelivered() const {
  return sim_.Inspect([&](const State& s) { return s.delivered; });
}
// Due times sit in a ring of kDueHistory entries, so just the latest kDueHistory cycles can be
// asked for. The result is 0 for cycle 0, for a cycle not yet run and for one whose slot has been
// reused.
std::uint64_t Card::CycleDueNs(std::uint64_t cycle) const {
  return sim_.Inspect([&](const State& s) -> std::uint64_t {
    // The second test must precede the subtraction: the counts are unsigned, and a future cycle
    // would wrap to a huge difference.
    if (cycle == 0 || cycle > s.cycles || s.cycles - cycle >= kDueHistory) return 0;
    return s.cycle_due_ns[cycle % kDueHistory];
  });
}

// The supply state goes along with the bit, so the answer can depend on the last Supply24V call.
bool Card::OutputOn(int ldo_bit) const {
  return sim_.Inspect([&](const State& s) { return s.local.OutputOn(ldo_bit, s.panel.powered); });
}
// Axis 2, for example, reads output 18.
bool Card::ServoOn(int axis) const { return OutputOn(kServoOutput + axis); }
bool Card::PositionReady() const { return OutputOn(PositionReadyOutput(Model())); }
bool Card::PulseOutputSelected() const { return OutputOn(kPulseSelectOutput); }
double Card::DacVolts(int channel) const {
  return sim_.Inspect([&](const State& s) { return s.dac.Volts(channel); });
}
// Four words per port are laid out in a row: port 2, word 3 is index 11. A word above 3 would land
// in the next port. SetRemoteInput numbers its words the same way.
std::uint16_t Card::RemoteOutput(int set, int port, int word) const {
  return sim_.Inspect([&](const State& s) { return s.remote.Output(set, port * 4 + word); });
}

void Card::PressEmergencyStop(bool pressed) {
  sim_.Change([&](State& s) { s.panel.estop_pressed = pressed; });
}
void Card::Supply24V(bool present) {
  sim_.Change([&](State& s) { s.panel.powered = present; });
}
// Replaces both input words whole; to flip one bit, pass the other bits again as they were.
void Card::SetGeneralInputs(std::uint32_t ldi, std::uint32_t dfi) {
  sim_.Change([&](State& s) {
    s.panel.general_ldi = ldi;
    s.panel.general_dfi = dfi;
  });
}
void Card::PushAxis(int axis, std::int64_t pulses) {
  sim_.Change([&](State& s) { s.stage.Push(axis, pulses); });
}
// Auxiliary channels are numbered from 6, so channel 6 is element 0; the channel must not be
// lower.
void Card::SetAuxEncoder(int channel, std::int64_t counts) {
  sim_.Change([&](State& s) { s.aux_encoder[channel - 6] = counts; });
}
void Card::SetAdcInput(int channel, double volts) {
  sim_.Change([&](State& s) { s.adc.SetInput(channel, volts); });
}
void Card::SetRemoteInput(int set, int port, int word, std::uint16_t value) {
  sim_.Change([&](State& s) { s.remote.SetInput(set, port * 4 + word, value); });
}
void Card::SetRemoteStatus(int set, std::uint16_t status) {
  sim_.Change([&](State& s) { s.remote.SetStatus(set, status); });
}

void Card::SetInUseElsewhere(bool in_use) {
  sim_.Change([&](State& s) { s.in_use_elsewhere = in_use; });
}
void Card::SetResourceFault(ResourceFault fault) {
  sim_.Change([&](State& s) { s.resource_fault = fault; });
}
void Card::SetNeverInterrupts(bool never) {
  sim_.Change([&](State& s) { s.never_interrupts = never; });
}
void Card::StallInterruptThread(unsigned cycles) {
  sim_.Change([&](State& s) { s.stall_cycles = cycles; });
}
// The channel doubles as the stage axis whose present position is recorded as the frozen one. All
// three fields are set before the re-seat, within the same Change, so that it works on the new
// fault settings.
void Card::SetEncoderFault(int channel, EncoderFault fault, unsigned lag_cycles) {
  sim_.Change([&](State& s) {
    s.encoder_frozen[channel] = s.stage.Position(channel);
    s.encoder_fault[channel] = fault;
    s.encoder_lag[channel] = lag_cycles;
    // A fault starting or ending re-seats the encoder: no counts jump in.
    sim_.Reseat(s, channel);
  });
}

void Card::EnableTrace(std::size_t capacity) {
  sim_.Change([&](State& s) { s.trace.Resize(capacity); });
}
std::vector<TraceEntry> Card::Trace() const {
  return sim_.Inspect([&](const State& s) { return s.trace.Snapshot(); });
}
void Card::ClearTrace() {
  sim_.Change([&](State& s) { s.trace.Clear(); });
}

}  // namespace marvek_sim
