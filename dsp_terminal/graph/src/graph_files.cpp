/*
 * Writes and reads the graph data and options file, and formats decoded curves as export text.
 * EncodeGraphOptions and ParseGraphOptions must walk the same fields in the same order, since
 * apart from a signature and length words the file holds nothing that marks a field. Parsing fills
 * a separate GraphOptionsContent and hands it over only when complete, so a damaged file can't
 * leave settings half changed. ApplyGraphOptions then copies the content into GraphData and resets
 * values out of range; the block must be decoded again afterwards.
 */
#include "comtera/graph/graph_files.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "comtera/graph/array_parameters_form.h"
#include "comtera/graph/graph_decoding.h"
#include "platform/replace_file.h"

namespace comtera {
namespace {

std::string Reason(const std::filesystem::path& path, const std::error_code& error) {
  return path.string() + ": " + error.message();
}

class ByteWriter {
 public:
  template <class T>
  void Put(const T& v) {
    // Copies the value as it lies in memory, so the byte count and byte order on file follow the
    // type of v and the host. Changing a field's type changes the format.
    out.append(reinterpret_cast<const char*>(&v), sizeof v);
  }
  void Bytes(const void* p, std::size_t n) { out.append(static_cast<const char*>(p), n); }
  std::string out;
};

// Reads forward through a string it only refers to, so the string must outlive the reader. The
// start position must not lie past the end, or the subtraction in Bytes and Left wraps round.
class ByteReader {
 public:
  explicit ByteReader(const std::string& in, std::size_t pos) : in_(in), pos_(pos) {}
  template <class T>
  bool Get(T& v) {
    return Bytes(&v, sizeof v);
  }
  bool Bytes(void* p, std::size_t n) {
    // Comparing with what is left, rather than adding n to pos_, avoids overflow for a huge n. A
    // failed read moves nothing.
    if (in_.size() - pos_ < n) return false;
    std::memcpy(p, in_.data() + pos_, n);
    pos_ += n;
    return true;
  }
  std::size_t Left() const { return in_.size() - pos_; }

 private:
  const std::string& in_;
  std::size_t pos_;
};

// GetFont must read these fields in the same order.
void PutFont(ByteWriter& w, const LogFont& f) {
  w.Put(f.height), w.Put(f.width), w.Put(f.escapement), w.Put(f.orientation), w.Put(f.weight);
  w.Put(f.italic), w.Put(f.underline), w.Put(f.strike_out), w.Put(f.char_set);
  w.Put(f.out_precision), w.Put(f.clip_precision), w.Put(f.quality), w.Put(f.pitch_and_family);
  w.Bytes(f.face_name.data(), f.face_name.size());
}

bool GetFont(ByteReader& r, LogFont& f) {
  return r.Get(f.height) && r.Get(f.width) && r.Get(f.escapement) && r.Get(f.orientation) && r.Get(f.weight) &&
         r.Get(f.italic) && r.Get(f.underline) && r.Get(f.strike_out) && r.Get(f.char_set) &&
         r.Get(f.out_precision) && r.Get(f.clip_precision) && r.Get(f.quality) && r.Get(f.pitch_and_family) &&
         r.Bytes(f.face_name.data(), f.face_name.size());
}

constexpr const char* kDamaged = "The file is damaged: its contents run past its end.";

}  // namespace

// Returns nullopt on success, otherwise the path with the system's reason.
WriteError WriteFileReplacing(const std::filesystem::path& path, const std::string& bytes) {
  // A link is written through and kept; what is no regular file is refused.
  platform::ReplaceOptions options;
  options.through_link = true;
  const platform::ReplaceResult result = platform::ReplaceFile(path, bytes, options);
  if (!result.ok()) return Reason(path, result.reason());
  return std::nullopt;
}

// Writes a fixed layout with its padding spelled out, so the doubles start at offset 8.
// DecodeCurveRecord reads by those offsets; a field added or moved here has to be moved there as
// well.
std::string EncodeCurveRecord(const CurveRecord& r) {
  ByteWriter w;
  const std::uint32_t reference = 0;  // a pointer of the running program; meaningless on file
  const std::uint32_t pad = 0;
  const std::uint8_t pad_byte = 0;
  w.Put(reference), w.Put(pad), w.Put(r.minimum), w.Put(r.maximum), w.Put(r.grid_step), w.Put(r.grid_lines);
  // Three single bytes and one pad byte fill offsets 36 to 39, which puts light_colour at 40.
  w.Put(r.state), w.Put(r.x_axis), w.Put(r.y_axis), w.Put(pad_byte);
  w.Put(r.light_colour), w.Put(r.curve_colour), w.Put(r.line_weight), w.Put(r.line_style);
  w.Put(r.reserved), w.Put(r.cursor_value);
  return w.out;
}

// Expects a whole record at b. The first 8 bytes, the reference and its padding, are skipped.
CurveRecord DecodeCurveRecord(const std::uint8_t* b) {
  CurveRecord r;
  // memcpy is used because b need not be aligned for a double or an integer.
  auto at = [b](std::size_t offset, auto& v) { std::memcpy(&v, b + offset, sizeof v); };
  at(8, r.minimum), at(16, r.maximum), at(24, r.grid_step), at(32, r.grid_lines);
  at(36, r.state), at(37, r.x_axis), at(38, r.y_axis);
  at(40, r.light_colour), at(44, r.curve_colour), at(48, r.line_weight), at(52, r.line_style);
  at(56, r.reserved), at(64, r.cursor_value);
  return r;
}

std::string EncodeGraphOptions(std::span<const std::uint8_t> raw, const CSysState& s) {
  ByteWriter w;
  w.Bytes(kGraphOptionsSignature, sizeof kGraphOptionsSignature);
  // Room for the length word at offset 13; it is filled in at the end, when the size is known.
  w.Put(std::uint32_t{0});
  w.Put(static_cast<std::uint32_t>(raw.size()));
  w.Bytes(raw.data(), raw.size());
  const ArrayParameters& a = s.array;
  w.Put(a.data_type), w.Put(a.multiplicity), w.Put(a.interrupt_period), w.Put(a.space_discrete);
  for (const double f : a.number_factor) w.Put(f);
  for (const std::int32_t k : a.variable_kind) w.Put(k);
  for (const double o : a.offset) w.Put(o);
  for (const auto& r : s.curves) w.out += EncodeCurveRecord(r);
  const GraphSettings& g = s.graph;
  PutFont(w, g.legend_font);
  w.Put(g.window_background), w.Put(g.text_background), w.Put(g.text_colour), w.Put(g.plot_background);
  w.Put(g.plot_text), w.Put(g.grid_colour), w.Put(g.reserved2);
  PutFont(w, g.plot_font);
  w.Put(g.page_step), w.Put(g.harmonics_quantity), w.Put(g.periods_quantity), w.Put(g.axis_caption_flag);
  w.Put(g.graph_font_height), w.Put(g.reserved1);
  for (const auto& caption : s.axis_captions) {
    w.Put(static_cast<std::uint32_t>(caption.size()));
    w.Bytes(caption.data(), caption.size());
  }
  // The length counts what follows the 17 header bytes, so a file of 1017 bytes stores 1000.
  // ParseGraphOptions refuses any other value.
  const auto rest = static_cast<std::uint32_t>(w.out.size() - 17);
  std::memcpy(w.out.data() + 13, &rest, 4);
  return w.out;
}

// On failure error is set and content stays empty; on success content is set. The comma in the
// returns assigns the error first and then yields result.
GraphOptionsParse ParseGraphOptions(const std::string& file) {
  GraphOptionsParse result;
  // The header must be present in full before its signature and length are read, and the check
  // keeps size() - 17 below from wrapping.
  if (file.size() < 17) return result.error = "error 0", result;
  for (std::size_t i = 0; i < sizeof kGraphOptionsSignature; ++i)
    if (static_cast<std::uint8_t>(file[i]) != kGraphOptionsSignature[i]) return result.error = "error 1", result;
  std::uint32_t rest = 0;
  std::memcpy(&rest, file.data() + 13, 4);
  if (rest == 0) return result.error = "error 2", result;
  if (rest != file.size() - 17) return result.error = "error 3", result;

  GraphOptionsContent c;
  ByteReader r(file, 17);
  std::uint32_t length = 0;
  if (!r.Get(length)) return result.error = kDamaged, result;
  // Tested before resize, so a false length can't cause a huge allocation.
  if (length > kRawBlockCapacity) {
    result.error = "The graph data in this file are longer than " + std::to_string(kRawBlockCapacity) +
                   " bytes; nothing was read.";
    return result;
  }
  c.raw.resize(length);
  if (!r.Bytes(c.raw.data(), length)) return result.error = kDamaged, result;
  ArrayParameters& a = c.array;
  // From here on ok turns false at the first short read and the && chains skip the reads after it;
  // the outcome is reported once at the end.
  bool ok = r.Get(a.data_type) && r.Get(a.multiplicity) && r.Get(a.interrupt_period) && r.Get(a.space_discrete);
  for (double& f : a.number_factor) ok = ok && r.Get(f);
  for (std::int32_t& k : a.variable_kind) ok = ok && r.Get(k);
  for (double& o : a.offset) ok = ok && r.Get(o);
  for (auto& record : c.curves) {
    std::uint8_t bytes[kCurveRecordBytes];
    ok = ok && r.Bytes(bytes, sizeof bytes);
    if (ok) record = DecodeCurveRecord(bytes);
  }
  ok = ok && GetFont(r, c.legend_font);
  for (auto& colour : c.colours) ok = ok && r.Get(colour);
  ok = ok && GetFont(r, c.plot_font);
  for (auto& option : c.options) ok = ok && r.Get(option);
  for (auto& caption : c.captions) {
    std::uint32_t n = 0;
    // A caption's length is compared with the bytes left before resize, for the same reason as the
    // raw length.
    ok = ok && r.Get(n) && n <= r.Left();
    if (!ok) break;
    caption.resize(n);
    ok = r.Bytes(caption.data(), n);
  }
  if (!ok) return result.error = kDamaged, result;
  result.content = std::move(c);
  return result;
}

// Brings settings from a file back into the ranges the rest of the code works with. data_type is
// left alone, since DecodeValues gives no values for an unknown type, and so is grid_lines, since
// ComputeGrid takes 10 for a count below 1.
void ResetGraphOutOfRange(ArrayParameters& a, std::array<CurveRecord, kCurveCount>& curves, GraphSettings& g) {
  const ArrayParameters da;
  const GraphSettings dg;
  auto real = [](double& v, double low, double high, double fallback) {
    // Written as a negated range test so that NaN, which fails both comparisons, also falls back.
    if (!(v >= low && v <= high)) v = fallback;
  };
  auto integer = [](std::int32_t& v, std::int32_t low, std::int32_t high, std::int32_t fallback) {
    if (v < low || v > high) v = fallback;
  };
  integer(a.multiplicity, 0, 20000000, da.multiplicity);
  real(a.interrupt_period, 0, kParameterLimit, da.interrupt_period);
  real(a.space_discrete, 0, kParameterLimit, da.space_discrete);
  for (std::size_t k = 0; k < kVariableCount; ++k) {
    real(a.number_factor[k], 0, kParameterLimit, da.number_factor[k]);
    integer(a.variable_kind[k], 0, 4, da.variable_kind[k]);
    real(a.offset[k], -kParameterLimit, kParameterLimit, da.offset[k]);
  }
  for (int c = 0; c < kCurveCount; ++c) {
    CurveRecord& r = curves[static_cast<std::size_t>(c)];
    const CurveRecord d = DefaultCurveRecord(c);
    if (r.state > 2) r.state = d.state;
    if (r.x_axis > 1) r.x_axis = 0;
    if (r.y_axis > 1) r.y_axis = 0;
    integer(r.line_weight, 1, 5, d.line_weight);
    integer(r.line_style, 0, 4, d.line_style);
    // A finite zero or negative step may stay: ComputeGrid uses a record's step only when it is
    // above zero.
    if (!std::isfinite(r.grid_step)) r.grid_step = d.grid_step;
    // The two bounds belong together, so one bad bound clears both.
    if (!std::isfinite(r.minimum) || !std::isfinite(r.maximum)) r.minimum = r.maximum = 0;
    if (!std::isfinite(r.cursor_value)) r.cursor_value = 0;
  }
  integer(g.harmonics_quantity, 0, 100, dg.harmonics_quantity);
  integer(g.periods_quantity, 0, 40, dg.periods_quantity);
  integer(g.page_step, 0, 50, dg.page_step);
  integer(g.axis_caption_flag, 0, 1, dg.axis_caption_flag);
}

// Takes over a parsed file. ReplaceBlock marks the new block as not decoded, so the curves still
// hold the earlier data until Decode runs.
void ApplyGraphOptions(GraphOptionsContent c, GraphData& data) {
  data.ReplaceBlock(c.raw);
  CSysState& s = data.Settings();
  s.array = c.array;
  s.curves = c.curves;
  GraphSettings& g = s.graph;
  g.legend_font = c.legend_font;
  // The indices follow the order in which EncodeGraphOptions writes the colours; the options below
  // do the same.
  g.window_background = c.colours[0], g.text_background = c.colours[1], g.text_colour = c.colours[2];
  g.plot_background = c.colours[3], g.plot_text = c.colours[4], g.grid_colour = c.colours[5];
  g.reserved2 = c.colours[6];
  g.plot_font = c.plot_font;
  g.page_step = c.options[0], g.harmonics_quantity = c.options[1], g.periods_quantity = c.options[2];
  g.axis_caption_flag = c.options[3], g.graph_font_height = c.options[4], g.reserved1 = c.options[5];
  s.axis_captions = std::move(c.captions);
  // Comes last, because it has to test the values just copied in.
  ResetGraphOutOfRange(s.array, s.curves, s.graph);
}

ExportOptions ExportOptionsOf(const CSysState& s) {
  return {s.including_differential_array != 0, s.array_data_normal_order != 0, s.decimal_comma != 0};
}

// Writes one line per sample: time, then each variable in use, with both differences if asked for.
// The array must be the one the curves were decoded with, as its kinds decide which columns
// appear.
std::string FormatExport(const CurveTable& curves, const ArrayParameters& array, const ExportOptions& options) {
  std::string out;
  const std::uint32_t n = curves.count;
  out.reserve(static_cast<std::size_t>(n) * 64);
  char field[96];
  auto add = [&](const char* format, double value) {
    // The longest %.16g number is far shorter than the buffer, so nothing is cut off; a negative
    // length from snprintf adds nothing.
    const int length = std::snprintf(field, sizeof field, format, value);
    const std::size_t start = out.size();
    out.append(field, static_cast<std::size_t>(std::max(length, 0)));
    // Only the text just added is changed. Fields end in a semicolon, so a decimal comma can't be
    // taken for a separator.
    if (options.comma)
      for (std::size_t i = start; i < out.size(); ++i)
        if (out[i] == '.') out[i] = ',';
  };
  for (std::uint32_t row = 0; row < n; ++row) {
    // Reversed order counts down from the last sample: with n = 3 the rows are 2, 1, 0.
    const std::uint32_t i = options.normal_order ? row : n - 1 - row;
    // The # flag keeps trailing zeros and the space leaves a place for the sign, so 1.5 becomes "
    // 1.500000000000000;".
    add("%-# .16g;", curves.Curve(0)[i]);
    for (int k = 1; k <= kVariableCount; ++k) {
      if (array.variable_kind[static_cast<std::size_t>(k - 1)] == static_cast<std::int32_t>(VariableKind::kNone))
        continue;
      add("%-# .16g;", curves.Curve(ValueCurve(k))[i]);
      if (options.differences) {
        add("%-# .16g;", curves.Curve(FirstDifferenceCurve(k))[i]);
        add("%# -.16g;", curves.Curve(SecondDifferenceCurve(k))[i]);
      }
    }
    out += "\r\n";
  }
  return out;
}

}  // namespace comtera
