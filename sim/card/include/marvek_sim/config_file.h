#pragma once
// The bus configuration as a small INI file, named by the environment
// variable MARVEK_SIM_CONFIG for the default bus. Example:
//
//   [bus]
//   time = lockstep            ; or realtime (default)
//   speed = 1.0                ; real time only; 0.001 to 1000
//   driver_version = 700
//   interrupt_timeout_ms = 10000
//   timer_tick_ns = 100
//   trace = 0                  ; register accesses kept per card
//   cards = 2                  ; default: highest [card N] + 1, or 1
//
//   [card 0]
//   model = 4000               ; or 6000
//   bridge = memory            ; or io
//   chip = io
//   estop = normally-closed    ; or normally-open (also nc / no)
//
//   [card 0 axis all]          ; or [card 0 axis 2]; later lines win
//   response = lag             ; ideal, lag, stalled
//   lag_ms = 5
//   servo_required = yes
//   start = 0
//   limit_plus = 200000        ; limit_minus, home_low, home_high
//   limit_plus_contact = nc    ; limit_minus_contact, home_contact
//   index_period = 4000        ; index_offset
//   encoder_ratio = 2/1        ; counts per pulse
//   encoder_sign = -1
//   loop_velocity = 0.5        ; pulses per cycle per D/A code, at most 1024 either way
#include <string>
#include <string_view>

#include "marvek_sim/config.h"

namespace marvek_sim {

inline constexpr const char* kConfigVariable = "MARVEK_SIM_CONFIG";

// Fills config from the text (on top of its defaults); on a fault returns
// false with "line N: ..." in error and leaves config unspecified.
bool ParseConfig(std::string_view text, BusConfig& config, std::string& error);
bool LoadConfigFile(const std::string& path, BusConfig& config, std::string& error);

}  // namespace marvek_sim
