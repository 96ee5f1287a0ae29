/*
 * Passes each saved setting to an archive object that either writes it or fills it in, so a single
 * walk fixes the layout for both directions. No names are passed, so an item is known only by its
 * position and the method that takes it: adding, removing or moving a line changes how existing
 * files are read. The smaller templates do the same for the parts that occur more than once, such
 * as fonts and curves.
 */
#pragma once
// The items of "Sysstate.ini" in file order, for the writer and the reader
// alike.
#include "archive_stream.h"
#include "comtera/sys_state.h"

namespace comtera::archive {

// The font type is a parameter so that it can be const for the writer and changeable for the
// reader.
template <class Ar, class Font>
void FontItems(Ar& ar, Font& f) {
  ar.Int(f.height);
  ar.Int(f.width);
  ar.Int(f.escapement);
  ar.Int(f.orientation);
  ar.Int(f.weight);
  ar.Byte(f.italic);
  ar.Byte(f.underline);
  ar.Byte(f.strike_out);
  ar.Byte(f.char_set);
  ar.Byte(f.out_precision);
  ar.Byte(f.clip_precision);
  ar.Byte(f.quality);
  ar.Byte(f.pitch_and_family);
  ar.Face(f.face_name);
}

template <class Ar, class Eol>
void EolItems(Ar& ar, Eol& e) {
  ar.Int(e.nul);
  ar.Int(e.lf);
  ar.Int(e.cr);
  ar.Int(e.semicolon);
}

template <class Ar, class Curve>
void CurveItems(Ar& ar, Curve& c) {
  ar.Double(c.minimum);
  ar.Double(c.maximum);
  ar.Double(c.grid_step);
  ar.Int(c.grid_lines);
  ar.Byte(c.state);
  ar.Byte(c.x_axis);
  ar.Byte(c.y_axis);
  ar.Int(c.light_colour);
  ar.Int(c.curve_colour);
  ar.Int(c.line_weight);
  ar.Int(c.line_style);
  ar.Double(c.reserved);
  ar.Double(c.cursor_value);
}

// State is CSysState or const CSysState (for the writer).
template <class Ar, class State>
void SysStateItems(Ar& ar, State& s) {
  ar.Int(s.format_dos_text);
  ar.Int(s.including_differential_array);
  ar.Int(s.array_data_normal_order);
  ar.Int(s.decimal_comma);
  ar.Text(s.lpt_address);
  ar.Int(s.cts_output_flow);
  ar.Int(s.dsr_output_flow);
  ar.Int(s.dsr_sensitivity);
  ar.Int(s.rts_control);
  ar.Int(s.dtr_control);
  ar.Int(s.port_index);
  ar.Int(s.stop_bits_index);
  ar.Int(s.baud_index);
  ar.Int(s.parity_on);
  ar.Int(s.data_bits);
  ar.Int(s.parity_odd);
  EolItems(ar, s.binary_eol);
  ar.Int(s.binary_delay_ms);
  ar.Int(s.binary_end_of_line_delay_ms);
  ar.Int(s.binary_stream_timeout_ms);
  EolItems(ar, s.symbol_eol);
  ar.Int(s.symbol_delay_ms);
  ar.Text(s.prompt);
  ar.Int(s.receive_chunk);
  ar.Int(s.input_queue);
  ar.Int(s.output_queue);
  // The reserved values hold their places in the file; without them every later item would be read
  // from the wrong position.
  for (auto& r : s.reserved) ar.Int(r);
  ar.Text(s.selected_path);
  ar.Text(s.selected_name);
  ar.Text(s.raw_graph_path);
  ar.Text(s.graph_options_path);
  ar.Text(s.raw_graph_name);
  ar.Text(s.export_path);
  ar.Text(s.export_name);
  ar.Int(s.status_bar_shown);
  ar.Int(s.history_bar_shown);
  ar.Int(s.dsp_program_flag);
  ar.Int(s.user_program_flag);
  ar.Int(s.echo);
  ar.Int(s.dsp_on_confirmation);
  FontItems(ar, s.terminal_font);
  // The one call that hands over no value: it tells the archive that the terminal font is done and
  // the graph items come next.
  ar.AfterTerminalFont();
  // A reference, so the reader fills the state itself and not a copy; auto takes over the const of
  // the writer's state.
  auto& g = s.graph;
  ar.Int(g.periods_quantity);
  ar.Int(g.page_step);
  ar.Int(g.harmonics_quantity);
  ar.Int(g.axis_caption_flag);
  ar.Int(g.graph_font_height);
  ar.Int(g.reserved1);
  auto& a = s.array;
  ar.Int(a.data_type);
  ar.Int(a.multiplicity);
  ar.Double(a.interrupt_period);
  ar.Double(a.space_discrete);
  for (auto& v : a.number_factor) ar.Double(v);
  for (auto& v : a.variable_kind) ar.Int(v);
  for (auto& v : a.offset) ar.Double(v);
  // These graph items come after the array items, apart from the other graph values above. The
  // split is part of the file order and has to stay.
  ar.Int(g.window_background);
  ar.Int(g.text_background);
  ar.Int(g.text_colour);
  ar.Int(g.plot_background);
  ar.Int(g.plot_text);
  ar.Int(g.grid_colour);
  ar.Int(g.reserved2);
  FontItems(ar, g.legend_font);
  FontItems(ar, g.plot_font);
  // No count is passed for the curves or the captions, so a file can be read only with the array
  // sizes it was written with.
  for (auto& c : s.curves) CurveItems(ar, c);
  for (auto& t : s.axis_captions) ar.Text(t);
}

}  // namespace comtera::archive
