#pragma once
// What the simulated bus holds: installed cards, their stage and how time runs.
// Lengths of the stage are in output pulses, in the stage's own (physical)
// coordinates: clearing a card counter never moves them.
#include <array>
#include <cstdint>
#include <vector>

namespace marvek_sim {

enum class CardModel { FourAxis, SixAxis };  // PCI device 0x4000 / 0x6000
enum class Mapping { Memory, Io };           // how a register space is reached
enum class TimeMode { RealTime, Lockstep };
enum class Response { Ideal, Lag, Stalled };
// Electrical polarity of a switch. Every opto input of the card reads 1 while
// its contact is open (no current) and 0 while it is closed.
enum class Contact { NormallyOpen, NormallyClosed };

inline constexpr int kAxesPerCard = 6;
inline constexpr int kMaxCards = 16;

struct AxisConfig {
  Response response = Response::Ideal;
  double lag_ms = 5.0;                    // time constant of Response::Lag
  bool moves_only_with_servo = false;     // pulses are ignored while the servo output is off
  std::int64_t start_position = 0;
  // Switches, pressed at and beyond their position.
  std::int64_t limit_plus = 10'000'000;
  std::int64_t limit_minus = -10'000'000;
  Contact limit_plus_contact = Contact::NormallyOpen;
  Contact limit_minus_contact = Contact::NormallyOpen;
  // Home sensor: sees its target while the axis stands in [home_low, home_high].
  std::int64_t home_low = 10'000;
  std::int64_t home_high = 11'000;
  Contact home_contact = Contact::NormallyOpen;
  // Index marks at index_offset + k * index_period; period 0: no marks.
  std::int64_t index_period = 4'000;
  std::int64_t index_offset = 1'000;
  // Encoder counts (at four-fold evaluation) per output pulse, and their sign.
  std::int32_t encoder_numerator = 1;
  std::int32_t encoder_denominator = 1;
  int encoder_sign = 1;
  // Closed position loop: axis speed in pulses per cycle per D/A code.
  double loop_velocity_per_code = 0.5;
};

struct CardConfig {
  CardModel model = CardModel::FourAxis;
  Mapping bridge_space = Mapping::Memory;
  Mapping chip_space = Mapping::Memory;
  Contact estop_contact = Contact::NormallyClosed;  // released reads 0
  std::array<AxisConfig, kAxesPerCard> axes{};
};

struct BusConfig {
  TimeMode time_mode = TimeMode::RealTime;
  double speed = 1.0;                          // real time only: simulated seconds per second
  std::uint32_t driver_version = 700;
  std::uint32_t interrupt_timeout_ms = 10'000; // lockstep: longest wait for a handler
  std::uint32_t timer_tick_ns = 100;           // local timer and watchdog tick, multiple of 100
  std::uint32_t trace_capacity = 0;            // register accesses kept per card; 0 = no trace
  std::vector<CardConfig> cards{CardConfig{}};
};

}  // namespace marvek_sim
