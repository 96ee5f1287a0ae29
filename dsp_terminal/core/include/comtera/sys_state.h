#pragma once
// Every setting and remembered file name of the program, in one document that
// "Sysstate.ini" stores (see sys_state_archive.h for the file).
#include <array>
#include <cstdint>
#include <string>

#include "comtera/graph_records.h"
#include "comtera/log_font.h"

namespace comtera {

// Which bytes end a line of a text send.
struct EndOfLineSymbols {
  std::int32_t nul = 1;        // 0x0
  std::int32_t lf = 1;         // 0xa
  std::int32_t cr = 1;         // 0xd
  std::int32_t semicolon = 1;  // ';'
  friend bool operator==(const EndOfLineSymbols&, const EndOfLineSymbols&) = default;
};

// The three registers of the parallel port, from the LPT address text.
struct LptPorts {
  std::uint16_t data = 0x378;
  std::uint16_t status = 0x379;
  std::uint16_t control = 0x37A;
  friend bool operator==(const LptPorts&, const LptPorts&) = default;
};

struct CSysState {
  // Terminal and export.
  std::int32_t format_dos_text = 0;
  std::int32_t including_differential_array = 1;
  std::int32_t array_data_normal_order = 1;
  std::int32_t decimal_comma = 0;
  std::string lpt_address = "378";

  // The COM port.
  std::int32_t cts_output_flow = 0;
  std::int32_t dsr_output_flow = 0;
  std::int32_t dsr_sensitivity = 0;
  std::int32_t rts_control = 0;  // 0 disable, 1 enable, 2 handshake, 3 toggle
  std::int32_t dtr_control = 0;  // 0 disable, 1 enable, 2 handshake
  std::int32_t port_index = 1;   // 0: COM1
  std::int32_t stop_bits_index = 1;
  std::int32_t baud_index = 6;
  std::int32_t parity_on = 1;
  std::int32_t data_bits = 8;
  std::int32_t parity_odd = 1;  // 0 even, otherwise odd

  // "Binary" page.
  EndOfLineSymbols binary_eol{1, 1, 1, 1};
  std::int32_t binary_delay_ms = 0;
  std::int32_t binary_end_of_line_delay_ms = 2;
  std::int32_t binary_stream_timeout_ms = 2;

  // "Symbol" page.
  EndOfLineSymbols symbol_eol{1, 0, 1, 1};
  std::int32_t symbol_delay_ms = 0;
  std::string prompt = ">";

  std::int32_t receive_chunk = 64;
  std::int32_t input_queue = 16384;
  std::int32_t output_queue = 4096;
  std::array<std::int32_t, 4> reserved{10, 10, 1, 10};

  // Remembered files.
  std::string selected_path;
  std::string selected_name = " ";
  std::string raw_graph_path;
  std::string graph_options_path;
  std::string raw_graph_name;
  std::string export_path;
  std::string export_name;

  std::int32_t status_bar_shown = 1;
  std::int32_t history_bar_shown = 1;
  std::int32_t dsp_program_flag = 0;
  std::int32_t user_program_flag = 0;
  std::int32_t echo = 0;
  std::int32_t dsp_on_confirmation = 1;
  LogFont terminal_font = DefaultTerminalFont();

  GraphSettings graph;
  ArrayParameters array;
  std::array<CurveRecord, kCurveCount> curves = DefaultCurveRecords();
  std::array<std::string, kCurveCount> axis_captions;

  // Not archived: derived from lpt_address by a load or the options dialog.
  LptPorts lpt;

  static std::array<CurveRecord, kCurveCount> DefaultCurveRecords();
  friend bool operator==(const CSysState&, const CSysState&) = default;
};

// What a failed load puts back (the rest keeps what it held).
void ApplyLoadFailureDefaults(CSysState& state);

// Values outside the ranges their dialogs accept go back to their defaults.
void ResetOutOfRange(CSysState& state);

// The parallel-port registers from an address text of hex digits: parsing
// stops at the first other character, and a text with such a character
// gives 0x378. The text is not changed.
LptPorts ParseLptAddress(const std::string& text);

}  // namespace comtera
