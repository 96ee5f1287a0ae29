/*
 * Supplies default and repaired values for CSysState: curve colours, the fields put back after a
 * failed load, range limits and the port addresses made from text. The two repair functions take
 * their fallbacks from a newly constructed CSysState, so a default changed there takes effect here
 * too.
 */
#include "comtera/sys_state.h"

namespace comtera {

CurveRecord DefaultCurveRecord(int curve) {
  CurveRecord r;
  // Each variable's value curve has its own pair; the rest are white and grey.
  switch (curve) {
    case 0: r.light_colour = 0x0000FF; r.curve_colour = 0x000080; break;
    case 1: r.light_colour = 0xFF0000; r.curve_colour = 0x800000; break;
    case 4: r.light_colour = 0x00FF00; r.curve_colour = 0x008000; break;
    case 7: r.light_colour = 0xFF00FF; r.curve_colour = 0x800080; break;
    case 10: r.light_colour = 0xFFFF00; r.curve_colour = 0x808000; break;
    case 13: r.light_colour = 0x00FFFF; r.curve_colour = 0x008080; break;
    default: break;
  }
  return r;
}

std::array<CurveRecord, kCurveCount> CSysState::DefaultCurveRecords() {
  std::array<CurveRecord, kCurveCount> records;
  for (int c = 0; c < kCurveCount; ++c) records[static_cast<std::size_t>(c)] = DefaultCurveRecord(c);
  return records;
}

// Puts back only the fields listed. The others keep what a partly read file gave them, which is
// why LoadSysState runs ResetOutOfRange afterwards.
void ApplyLoadFailureDefaults(CSysState& s) {
  const CSysState d;
  s.selected_name = d.selected_name;
  s.selected_path = d.selected_path;
  s.dsp_program_flag = d.dsp_program_flag;
  s.user_program_flag = d.user_program_flag;
  s.echo = d.echo;
  s.dsp_on_confirmation = d.dsp_on_confirmation;
  s.terminal_font = d.terminal_font;
  s.lpt_address = d.lpt_address;
}

namespace {

void Keep(std::int32_t& value, std::int32_t low, std::int32_t high, std::int32_t fallback) {
  // A value outside the range takes the default, not the nearest bound: an input_queue of 70000
  // does not become 64000.
  if (value < low || value > high) value = fallback;
}

}  // namespace

void ResetOutOfRange(CSysState& s) {
  const CSysState d;
  Keep(s.rts_control, 0, 3, d.rts_control);
  Keep(s.dtr_control, 0, 2, d.dtr_control);
  Keep(s.port_index, 0, 7, d.port_index);
  Keep(s.stop_bits_index, 0, 1, d.stop_bits_index);
  Keep(s.baud_index, 0, 10, d.baud_index);
  // From here on the limits equal those in ComSettingsForm and OptionsForm and have to change with
  // them, or a value the user may enter would be reset at the next load.
  Keep(s.data_bits, 5, 8, d.data_bits);
  Keep(s.binary_delay_ms, 0, 10000, d.binary_delay_ms);
  Keep(s.binary_end_of_line_delay_ms, 0, 10000, d.binary_end_of_line_delay_ms);
  Keep(s.binary_stream_timeout_ms, 0, 10000, d.binary_stream_timeout_ms);
  Keep(s.symbol_delay_ms, 0, 10000, d.symbol_delay_ms);
  Keep(s.receive_chunk, 32, 5000, d.receive_chunk);
  Keep(s.input_queue, 1024, 64000, d.input_queue);
  Keep(s.output_queue, 512, 64000, d.output_queue);
}

LptPorts ParseLptAddress(const std::string& text) {
  std::uint16_t value = 0;
  for (const char c : text) {
    int digit;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else if (c >= 'A' && c <= 'F') {
      digit = c - 'A' + 10;
    } else {
      // One wrong character discards the digits before it: "3G8" gives 0x378, not 3.
      value = 0x378;
      break;
    }
    // "278" runs through 2, 0x27 and 0x278. With more than four digits the cast drops the leading
    // ones, and an empty text leaves 0.
    value = static_cast<std::uint16_t>(value * 16 + digit);
  }
  // 0x378 gives 0x378, 0x379 and 0x37A.
  return {value, static_cast<std::uint16_t>(value + 1), static_cast<std::uint16_t>(value + 2)};
}

}  // namespace comtera
