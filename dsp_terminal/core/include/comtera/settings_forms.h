#pragma once
// The settings the "Communication Settings." dialog and the "Advanced
// options" sheet edit, as their controls hold them: copied from the
// settings, checked as the dialogs check them (a value out of its range keeps
// the dialog open with a message naming the range) and copied back on OK.
#include <optional>
#include <string>

#include "comtera/sys_state.h"

namespace comtera {

// Which control failed its check, and the message to show.
struct FieldError {
  int control;
  std::string message;
  friend bool operator==(const FieldError&, const FieldError&) = default;
};

// Checks of the dialogs' edits.
std::optional<FieldError> CheckInteger(int control, const std::string& text, int low, int high, int* value);
std::optional<FieldError> CheckLength(int control, const std::string& text, std::size_t most);

struct ComSettingsForm {
  int port_index = 1;
  int baud_index = 6;
  int stop_bits_index = 1;
  bool parity_on = true;
  int parity_kind = 1;  // 0 " Even", 1 " Odd", -1 neither selected
  std::string data_bits = "8";
  std::string input_queue = "16384";
  std::string output_queue = "4096";

  static ComSettingsForm From(const CSysState& state);
  // The parity check box: off clears the choice; on starts from " Even".
  void SetParityOn(bool on);
  std::optional<FieldError> Check() const;
  // Copies back (only after Check passed). A cleared choice is stored as -1,
  // which opens the port with odd parity.
  void ApplyTo(CSysState& state) const;
};

struct OptionsForm {
  // "Symbol"
  EndOfLineSymbols symbol_eol;
  std::string symbol_delay = "0";
  std::string prompt = ">";
  // "Binary"
  EndOfLineSymbols binary_eol;
  std::string binary_delay = "0";
  std::string binary_end_of_line_delay = "2";
  std::string binary_stream_timeout = "2";
  // "Advanced"
  std::string receive_chunk = "64";
  std::string lpt_address = "378";
  bool echo = false;
  bool dsp_on_confirmation = true;
  bool format_dos_text = false;
  bool including_differential_array = true;
  bool array_data_normal_order = true;
  int decimal_comma = 0;
  // "COM"
  bool cts_output_flow = false;
  bool dsr_output_flow = false;
  bool dsr_sensitivity = false;
  int rts_control = 0;
  int dtr_control = 0;

  static OptionsForm From(const CSysState& state);
  // Checked page by page, in the sheet's order.
  std::optional<FieldError> Check() const;
  // Copies back (only after Check passed); an LPT address that is no hex
  // number becomes "378". True when the port's flow control changed, so that
  // the port must be opened again.
  bool ApplyTo(CSysState& state) const;
};

// The option pages' control ids, which errors name.
namespace control {
inline constexpr int kSymbolDelay = 1050;
inline constexpr int kPrompt = 1046;
inline constexpr int kBinaryDelay = 1041;
inline constexpr int kBinaryEolDelay = 1040;
inline constexpr int kBinaryStreamTimeout = 1039;
inline constexpr int kReceiveChunk = 1051;
inline constexpr int kLptAddress = 1052;
inline constexpr int kDataBits = 1032;
inline constexpr int kInputQueue = 1052;
inline constexpr int kOutputQueue = 1053;
}  // namespace control

}  // namespace comtera
