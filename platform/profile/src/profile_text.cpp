#include <algorithm>
#include <cctype>

#include "platform/private_profile.h"

namespace platform::profile {
namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

bool SameName(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](unsigned char x, unsigned char y) {
    return std::tolower(x) == std::tolower(y);
  });
}

// Section name of a header line, or nothing for any other line.
std::optional<std::string_view> SectionOf(std::string_view line) {
  line = Trim(line);
  if (line.empty() || line.front() != '[') return std::nullopt;
  line.remove_prefix(1);
  const auto close = line.find(']');
  return Trim(line.substr(0, close));
}

struct KeyLine {
  std::string_view key;
  std::string_view value;
};

// Key and raw value of a "key=value" line; comments and other lines give nothing.
std::optional<KeyLine> KeyOf(std::string_view line) {
  const auto trimmed = Trim(line);
  if (trimmed.empty() || trimmed.front() == ';') return std::nullopt;
  const auto eq = trimmed.find('=');
  if (eq == std::string_view::npos) return std::nullopt;
  return KeyLine{Trim(trimmed.substr(0, eq)), Trim(trimmed.substr(eq + 1))};
}

std::string Unquote(std::string_view value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
    value = value.substr(1, value.size() - 2);
  }
  return std::string(value);
}

bool HasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

bool HasOuterBlanks(std::string_view s) { return !s.empty() && (IsBlank(s.front()) || IsBlank(s.back())); }

// Where a section's lines lie: its header and one past its last line.
struct SectionSpan {
  std::size_t header;
  std::size_t end;
};

}  // namespace

ProfileText::ProfileText(std::string_view text) {
  // A byte-order mark stays on the first line (see Content) so it is written back.
  const auto first_break = text.find('\n');
  crlf_ = first_break != std::string_view::npos && first_break > 0 && text[first_break - 1] == '\r';
  while (!text.empty()) {
    const auto nl = text.find('\n');
    lines_.push_back(Line{std::string(text.substr(0, nl)), nl != std::string_view::npos});
    if (nl == std::string_view::npos) break;
    text.remove_prefix(nl + 1);
  }
}

namespace {

// What a line says: its bytes without a leading byte-order mark (first line)
// and without the carriage returns before its line end.
template <class Lines>
std::string_view Content(const Lines& lines, std::size_t i) {
  std::string_view line = lines[i].bytes;
  if (i == 0 && line.starts_with(kUtf8Bom)) line.remove_prefix(kUtf8Bom.size());
  while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

template <class Lines>
std::optional<SectionSpan> FindSection(const Lines& lines, std::string_view section) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const auto name = SectionOf(Content(lines, i));
    if (!name || !SameName(*name, section)) continue;
    std::size_t end = i + 1;
    while (end < lines.size() && !SectionOf(Content(lines, end))) ++end;
    return SectionSpan{i, end};
  }
  return std::nullopt;
}

template <class Lines>
std::optional<std::size_t> FindKey(const Lines& lines, const SectionSpan& span, std::string_view key) {
  for (std::size_t i = span.header + 1; i < span.end; ++i) {
    const auto entry = KeyOf(Content(lines, i));
    if (entry && SameName(entry->key, key)) return i;
  }
  return std::nullopt;
}

}  // namespace

void ProfileText::InsertAfter(std::size_t index, std::string content) {
  // A last line without a line end gets one before a line can follow it.
  if (!lines_[index].ends_with_lf) {
    if (crlf_ && !lines_[index].bytes.ends_with('\r')) lines_[index].bytes += '\r';
    lines_[index].ends_with_lf = true;
  }
  if (crlf_) content += '\r';
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(index + 1), Line{std::move(content), true});
}

void ProfileText::Append(std::string content) {
  if (lines_.empty()) {
    if (crlf_) content += '\r';
    lines_.push_back(Line{std::move(content), true});
    return;
  }
  InsertAfter(lines_.size() - 1, std::move(content));
}

std::optional<std::string> ProfileText::Get(std::string_view section, std::string_view key) const {
  const auto span = FindSection(lines_, section);
  if (!span) return std::nullopt;
  const auto at = FindKey(lines_, *span, key);
  if (!at) return std::nullopt;
  return Unquote(KeyOf(Content(lines_, *at))->value);
}

std::string ProfileText::Get(std::string_view section, std::string_view key, std::string_view default_value) const {
  auto value = Get(section, key);
  return value ? std::move(*value) : std::string(default_value);
}

std::error_code ProfileText::Set(std::string_view section, std::string_view key, std::string_view value) {
  const bool bad_section = section.empty() || HasLineBreak(section) || HasOuterBlanks(section) ||
                           section.find(']') != std::string_view::npos;
  const bool bad_key = key.empty() || HasLineBreak(key) || HasOuterBlanks(key) ||
                       key.find('=') != std::string_view::npos || key.front() == '[' || key.front() == ';';
  if (bad_section || bad_key || HasLineBreak(value)) return std::make_error_code(std::errc::invalid_argument);

  const auto span = FindSection(lines_, section);
  if (!span) {
    // Built by appending: GCC 12 at -O3 warns falsely (-Wrestrict) on "[" + string.
    std::string header = "[";
    header.append(section).push_back(']');
    Append(std::move(header));
    Append(std::string(key) + "=" + std::string(value));
    return {};
  }
  if (const auto at = FindKey(lines_, *span, key)) {
    // The key keeps the spelling the file gave it, the line its own line end.
    Line& line = lines_[*at];  // never the first line: a header comes before it
    const std::string_view content = Content(lines_, *at);
    const std::string line_end = line.bytes.substr(content.size());
    line.bytes = std::string(KeyOf(content)->key) + "=" + std::string(value) + line_end;
    return {};
  }
  std::size_t after = span->header;
  for (std::size_t i = span->header + 1; i < span->end; ++i) {
    if (!Trim(Content(lines_, i)).empty()) after = i;
  }
  InsertAfter(after, std::string(key) + "=" + std::string(value));
  return {};
}

std::string ProfileText::Text() const {
  std::string text;
  for (const auto& line : lines_) {
    text += line.bytes;
    if (line.ends_with_lf) text += '\n';
  }
  return text;
}

}  // namespace platform::profile
