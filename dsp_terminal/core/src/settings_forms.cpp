/*
 * Moves settings between CSysState and two dialog forms, which hold numbers as typed text and
 * switches as bool. From fills a form, Check returns the first field error together with its
 * control, and ApplyTo writes the form back. ApplyTo parses the numbers again but drops the
 * errors, so Check has to pass first: otherwise a bad number keeps its old setting while the other
 * fields change.
 */
#include "comtera/settings_forms.h"

#include <cctype>
#include <charconv>

namespace comtera {
namespace {

std::string Text(int v) { return std::to_string(v); }

bool IsHexAddress(const std::string& text) {
  // The loop would let an empty text pass, and ParseLptAddress makes address 0 of it.
  if (text.empty()) return false;
  for (const char c : text)
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

}  // namespace

// Writes *value only on success and leaves it alone otherwise. Both bounds are allowed values.
std::optional<FieldError> CheckInteger(int control, const std::string& text, int low, int high, int* value) {
  std::size_t b = text.find_first_not_of(' ');
  std::size_t e = text.find_last_not_of(' ');
  long v = 0;
  // Text that is empty or all spaces has no first character, and the pointers below must not be
  // built from npos.
  bool ok = b != std::string::npos;
  if (ok) {
    const char* first = text.data() + b;
    const char* last = text.data() + e + 1;
    // from_chars accepts a minus sign but no plus, so a plus is stepped over: " +12 " gives 12.
    if (*first == '+') ++first;
    const auto r = std::from_chars(first, last, v);
    // The parse must reach the end of the trimmed text, which refuses "12a" and "12 3". A number
    // too large for long fails here too and gets the same message as a word, not the one with the
    // range.
    ok = r.ec == std::errc() && r.ptr == last;
  }
  if (!ok) return FieldError{control, "Please enter an integer."};
  // Compared as long before the cast, so a value too large for int cannot wrap into the range.
  if (v < low || v > high)
    return FieldError{control, "Please enter an integer between " + Text(low) + " and " + Text(high) + "."};
  *value = static_cast<int>(v);
  return std::nullopt;
}

std::optional<FieldError> CheckLength(int control, const std::string& text, std::size_t most) {
  if (text.size() <= most) return std::nullopt;
  return FieldError{control, "Enter no more than " + std::to_string(most) + " characters."};
}

ComSettingsForm ComSettingsForm::From(const CSysState& s) {
  ComSettingsForm f;
  f.port_index = s.port_index;
  f.baud_index = s.baud_index;
  f.stop_bits_index = s.stop_bits_index;
  f.parity_on = s.parity_on != 0;
  // -1 means no choice while parity is off. With parity on, 0 stays 0 and every other stored value
  // becomes 1.
  f.parity_kind = f.parity_on ? (s.parity_odd == 0 ? 0 : 1) : -1;
  f.data_bits = Text(s.data_bits);
  f.input_queue = Text(s.input_queue);
  f.output_queue = Text(s.output_queue);
  return f;
}

void ComSettingsForm::SetParityOn(bool on) {
  parity_on = on;
  // Switching parity on starts from kind 0; a kind chosen before it was switched off is not
  // remembered.
  parity_kind = on ? 0 : -1;
}

std::optional<FieldError> ComSettingsForm::Check() const {
  // Only receives the parsed numbers; the form keeps its text, and ApplyTo parses it again.
  int v = 0;
  if (auto e = CheckInteger(control::kDataBits, data_bits, 5, 8, &v)) return e;
  if (auto e = CheckInteger(control::kInputQueue, input_queue, 1024, 64000, &v)) return e;
  if (auto e = CheckInteger(control::kOutputQueue, output_queue, 512, 64000, &v)) return e;
  return std::nullopt;
}

void ComSettingsForm::ApplyTo(CSysState& s) const {
  s.port_index = port_index;
  s.baud_index = baud_index;
  s.stop_bits_index = stop_bits_index;
  s.parity_on = parity_on ? 1 : 0;
  // Stores -1 while parity is off, which From does not look at in that case.
  s.parity_odd = parity_kind;
  // The control number is unused because the error is dropped. The bounds must stay equal to those
  // in Check, or a number accepted there would silently not be stored.
  CheckInteger(0, data_bits, 5, 8, &s.data_bits);
  CheckInteger(0, input_queue, 1024, 64000, &s.input_queue);
  CheckInteger(0, output_queue, 512, 64000, &s.output_queue);
}

OptionsForm OptionsForm::From(const CSysState& s) {
  OptionsForm f;
  f.symbol_eol = s.symbol_eol;
  f.symbol_delay = Text(s.symbol_delay_ms);
  f.prompt = s.prompt;
  f.binary_eol = s.binary_eol;
  f.binary_delay = Text(s.binary_delay_ms);
  f.binary_end_of_line_delay = Text(s.binary_end_of_line_delay_ms);
  f.binary_stream_timeout = Text(s.binary_stream_timeout_ms);
  f.receive_chunk = Text(s.receive_chunk);
  f.lpt_address = s.lpt_address;
  f.echo = s.echo != 0;
  f.dsp_on_confirmation = s.dsp_on_confirmation != 0;
  f.format_dos_text = s.format_dos_text != 0;
  f.including_differential_array = s.including_differential_array != 0;
  f.array_data_normal_order = s.array_data_normal_order != 0;
  f.decimal_comma = s.decimal_comma;
  f.cts_output_flow = s.cts_output_flow != 0;
  f.dsr_output_flow = s.dsr_output_flow != 0;
  f.dsr_sensitivity = s.dsr_sensitivity != 0;
  f.rts_control = s.rts_control;
  f.dtr_control = s.dtr_control;
  return f;
}

std::optional<FieldError> OptionsForm::Check() const {
  int v = 0;
  if (auto e = CheckInteger(control::kSymbolDelay, symbol_delay, 0, 10000, &v)) return e;
  // Sets only a maximum, so an empty prompt passes.
  if (auto e = CheckLength(control::kPrompt, prompt, 1)) return e;
  if (auto e = CheckInteger(control::kBinaryDelay, binary_delay, 0, 10000, &v)) return e;
  if (auto e = CheckInteger(control::kBinaryEolDelay, binary_end_of_line_delay, 0, 10000, &v)) return e;
  if (auto e = CheckInteger(control::kBinaryStreamTimeout, binary_stream_timeout, 0, 10000, &v)) return e;
  if (auto e = CheckInteger(control::kReceiveChunk, receive_chunk, 32, 5000, &v)) return e;
  // Three characters keep the address at 0xFFF or below. Whether they are hex digits is decided in
  // ApplyTo, which replaces a wrong text instead of reporting it.
  if (auto e = CheckLength(control::kLptAddress, lpt_address, 3)) return e;
  return std::nullopt;
}

bool OptionsForm::ApplyTo(CSysState& s) const {
  // Must be worked out before the assignments below overwrite the old values. It is true if one of
  // the five flow and line control settings changes; a stored switch that is neither 0 nor 1 also
  // counts as changed.
  const bool reopen = s.cts_output_flow != (cts_output_flow ? 1 : 0) ||
                      s.dsr_output_flow != (dsr_output_flow ? 1 : 0) ||
                      s.dsr_sensitivity != (dsr_sensitivity ? 1 : 0) || s.rts_control != rts_control ||
                      s.dtr_control != dtr_control;
  s.symbol_eol = symbol_eol;
  CheckInteger(0, symbol_delay, 0, 10000, &s.symbol_delay_ms);
  s.prompt = prompt;
  s.binary_eol = binary_eol;
  CheckInteger(0, binary_delay, 0, 10000, &s.binary_delay_ms);
  CheckInteger(0, binary_end_of_line_delay, 0, 10000, &s.binary_end_of_line_delay_ms);
  CheckInteger(0, binary_stream_timeout, 0, 10000, &s.binary_stream_timeout_ms);
  CheckInteger(0, receive_chunk, 32, 5000, &s.receive_chunk);
  // A text that is empty or has a character other than a hex digit is replaced by 378. The ports
  // are then parsed from the stored text, so the two agree.
  s.lpt_address = IsHexAddress(lpt_address) ? lpt_address : "378";
  s.lpt = ParseLptAddress(s.lpt_address);
  s.echo = echo ? 1 : 0;
  s.dsp_on_confirmation = dsp_on_confirmation ? 1 : 0;
  s.format_dos_text = format_dos_text ? 1 : 0;
  s.including_differential_array = including_differential_array ? 1 : 0;
  s.array_data_normal_order = array_data_normal_order ? 1 : 0;
  s.decimal_comma = decimal_comma;
  s.cts_output_flow = cts_output_flow ? 1 : 0;
  s.dsr_output_flow = dsr_output_flow ? 1 : 0;
  s.dsr_sensitivity = dsr_sensitivity ? 1 : 0;
  s.rts_control = rts_control;
  s.dtr_control = dtr_control;
  return reopen;
}

}  // namespace comtera
