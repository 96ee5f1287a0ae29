#pragma once
// The archive encodings of "Sysstate.ini": little-endian integers and
// doubles, single bytes, length-prefixed texts and 32-byte face names. The
// writer and the reader take the same calls, so one item list serves both.
#include <cstdint>
#include <array>
#include <bit>
#include <cstring>
#include <string>

#include "comtera/log_font.h"

namespace comtera::archive {

class Writer {
 public:
  static constexpr bool kLoading = false;

  void Int(const std::int32_t& v) { Raw(&v, 4); }
  void Double(const double& v) { Raw(&v, 8); }
  void Byte(const std::uint8_t& v) { Raw(&v, 1); }
  void Text(const std::string& s);
  void Face(const std::array<char, kFaceNameBytes>& f) { Raw(f.data(), f.size()); }
  void AfterTerminalFont() {}

  const std::string& bytes() const { return out_; }

 private:
  void Raw(const void* p, std::size_t n) { out_.append(static_cast<const char*>(p), n); }
  std::string out_;
};

// Stops at the first item that does not fit; later calls change nothing.
class Reader {
 public:
  static constexpr bool kLoading = true;

  Reader(const std::string& bytes, std::int32_t* symbol_lf_flag)
      : in_(bytes), symbol_lf_flag_(symbol_lf_flag) {}

  void Int(std::int32_t& v) { Raw(&v, 4); }
  void Double(double& v) { Raw(&v, 8); }
  void Byte(std::uint8_t& v) { Raw(&v, 1); }
  void Text(std::string& s);
  void Face(std::array<char, kFaceNameBytes>& f) { Raw(f.data(), f.size()); }
  // Once the terminal font is in, the Symbol 0xa flag starts off again.
  void AfterTerminalFont() {
    if (ok_) *symbol_lf_flag_ = 0;
  }

  bool ok() const { return ok_; }

 private:
  bool Take(void* p, std::size_t n);
  void Raw(void* p, std::size_t n) { Take(p, n); }

  const std::string& in_;
  std::size_t pos_ = 0;
  bool ok_ = true;
  std::int32_t* symbol_lf_flag_;
};

}  // namespace comtera::archive
