#include "comtera/terminal_text.h"

#include <algorithm>
#include <cstdint>

namespace comtera {
namespace {

constexpr char kBs = '\b';

bool Shown(std::uint8_t b) {
  return (b >= 0x20 && b <= 0x7E) || b == '\b' || b == '\t' || b == '\n' || b == '\r' || b >= 0xC0;
}

// Code page 866 letters to their 1251 places.
std::uint8_t FromDos(std::uint8_t b) {
  if (b >= 0x80 && b <= 0xAF) return static_cast<std::uint8_t>(b + 0x40);
  if (b >= 0xE0 && b <= 0xEF) return static_cast<std::uint8_t>(b + 0x10);
  return b;
}

}  // namespace

void TerminalText::Append(std::string_view received, bool dos_text) {
  std::size_t length = text_.size();
  if (length >= kTrimAt) {
    text_.erase(0, kTrimCount);
    length -= kTrimCount;
  }
  if (received.empty()) return;

  std::string t(received);
  for (char& c : t) {
    auto b = static_cast<std::uint8_t>(c);
    if (dos_text) b = FromDos(b);
    c = Shown(b) ? static_cast<char>(b) : '~';
  }

  if (pending_cr_) {
    t.insert(t.begin(), '\r');
    pending_cr_ = false;
  }
  if (!t.empty() && t.back() == '\r') {
    t.pop_back();
    pending_cr_ = true;
  }

  std::size_t erasures = 0;
  for (std::size_t b = t.find(kBs); b != std::string::npos; b = t.find(kBs)) {
    if (b > 0) {
      t.erase(b - 1, 2);
    } else {
      t.erase(0, 1);
      ++erasures;
    }
  }
  erasures = std::min(erasures, length);

  std::string out;
  out.reserve(t.size() + t.size() / 8);
  for (const char c : t) {
    if (c == '\n') continue;
    if (c == '\r') {
      out += "\r\n";
    } else {
      out += c;
    }
  }
  text_.erase(text_.size() - erasures);
  text_ += out;
}

}  // namespace comtera
