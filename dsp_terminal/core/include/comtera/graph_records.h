#pragma once
// The graph window's look and the decoding parameters as "Sysstate.ini"
// keeps them; the graph code gives them their meaning.
#include <array>
#include <cstdint>
#include <string>

#include "comtera/log_font.h"

namespace comtera {

inline constexpr int kCurveCount = 16;
inline constexpr int kVariableCount = 5;

enum class CurveState : std::uint8_t { kNoData = 0, kDataPresent = 1, kDisplayed = 2 };

// One curve's display record, the fields that are archived (the data
// reference and padding are not).
struct CurveRecord {
  double minimum = 0;
  double maximum = 0;
  double grid_step = 0;
  std::int32_t grid_lines = 10;
  std::uint8_t state = 0;  // CurveState
  std::uint8_t x_axis = 0;
  std::uint8_t y_axis = 0;
  std::int32_t light_colour = 0xFFFFFF;
  std::int32_t curve_colour = 0x808080;
  std::int32_t line_weight = 1;
  std::int32_t line_style = 0;
  double reserved = 0;
  double cursor_value = 0;
  friend bool operator==(const CurveRecord&, const CurveRecord&) = default;
};

// Curve c's record as it starts out (colours by curve).
CurveRecord DefaultCurveRecord(int curve);

struct ArrayParameters {
  std::int32_t data_type = 2;  // Float DSP32
  std::int32_t multiplicity = 1;
  double interrupt_period = 150.0;
  double space_discrete = 1.0;
  std::array<double, kVariableCount> number_factor{1.0, 1.0, 1.0, 1.0, 1.0};
  std::array<std::int32_t, kVariableCount> variable_kind{};
  std::array<double, kVariableCount> offset{};
  friend bool operator==(const ArrayParameters&, const ArrayParameters&) = default;
};

// The graph plot font by default: Courier New, 13 pixels.
LogFont DefaultPlotFont();

struct GraphSettings {
  std::int32_t periods_quantity = 0;
  std::int32_t page_step = 10;
  std::int32_t harmonics_quantity = 25;
  std::int32_t axis_caption_flag = 0;
  std::int32_t graph_font_height = 0;
  std::int32_t reserved1 = 0;
  std::int32_t window_background = 0x99CCCC;
  std::int32_t text_background = 0xD7D7D7;
  std::int32_t text_colour = 0x663333;
  std::int32_t plot_background = 0xD7D7D7;
  std::int32_t plot_text = 0x663333;
  std::int32_t grid_colour = 0x663333;
  std::int32_t reserved2 = 0;
  LogFont legend_font = DefaultTerminalFont();
  LogFont plot_font = DefaultPlotFont();
  friend bool operator==(const GraphSettings&, const GraphSettings&) = default;
};

}  // namespace comtera
