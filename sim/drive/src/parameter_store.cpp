/*
 * Holds the drive's parameter groups, each a keyword with a list of value words, and exchanges
 * them with a text file framed by KERV START and KERV END. The constructor builds the table from
 * the defaults; afterwards loading and writing replace values of groups that already exist and add
 * no keyword. Values stay text: Write and LoadFile check that a word is a finite number but store
 * the word itself, so a saved file repeats the digits as they came in. Lookups go through groups_,
 * while order_ fixes the sequence in which SaveFile writes the groups.
 */
#include "kerv_sim/parameter_store.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "parameter_defaults.h"
#include "platform/replace_file.h"

namespace kerv_sim {

// Only the blank separates words, so a tab stays inside its word. Runs of blanks give no empty
// words: " PX 1  -1 " becomes PX, 1 and -1.
std::vector<std::string> SplitWords(std::string_view text) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && text[i] == ' ') ++i;
    const std::size_t start = i;
    while (i < text.size() && text[i] != ' ') ++i;
    if (i > start) words.emplace_back(text.substr(start, i - start));
  }
  return words;
}

// Touches only a to z and ignores the locale; bytes outside that range pass unchanged.
std::string UpperAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

// Judges the whole text by its form alone. "-.5", "5." and "1e3" pass; "", ".", "1e" and " 1"
// fail, and so do "nan" and "0x10", which strtod would accept.
bool IsNumber(std::string_view t) {
  std::size_t i = 0;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  std::size_t digits = 0;
  while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i, ++digits;
  if (i < t.size() && t[i] == '.') {
    ++i;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    std::size_t exp_digits = 0;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i, ++exp_digits;
    if (exp_digits == 0) return false;
  }
  return i == t.size();
}

// Fifteen significant digits hide binary rounding, so 0.1 + 0.2 gives "0.3". Large values turn to
// exponent form, such as "1e+15", which IsNumber accepts again.
std::string NumberText(double value) {
  std::ostringstream out;
  out.precision(15);
  out << value;
  return out.str();
}

// The form is checked first because strtod alone would be content with a numeric prefix. A
// well-formed "1e999" overflows to infinity and is refused by the finite test.
std::optional<double> NumberValue(std::string_view text) {
  if (!IsNumber(text)) return std::nullopt;
  const double value = std::strtod(std::string(text).c_str(), nullptr);
  if (!std::isfinite(value)) return std::nullopt;
  return value;
}

ParameterStore::ParameterStore() {
  for (const GroupDefault& d : GroupDefaults()) {
    groups_.push_back({d.keyword, SplitWords(d.values)});
    order_.emplace_back(d.keyword);
  }
}

// Compares case-sensitively, so callers pass keywords in the table's own spelling. The pointer
// leads into groups_ and must not be kept across LoadFile, which replaces that vector.
ParameterStore::Group* ParameterStore::Find(std::string_view keyword) {
  for (Group& g : groups_)
    if (g.keyword == keyword) return &g;
  return nullptr;
}

const ParameterStore::Group* ParameterStore::Find(std::string_view keyword) const {
  for (const Group& g : groups_)
    if (g.keyword == keyword) return &g;
  return nullptr;
}

bool ParameterStore::Has(std::string_view keyword) const { return Find(keyword) != nullptr; }

const std::vector<std::string>& ParameterStore::Values(std::string_view keyword) const {
  const Group* g = Find(keyword);
  if (!g) throw std::out_of_range("no parameter group " + std::string(keyword));
  return g->values;
}

// Gives direct access without the checks of Write: a caller can change even the number of values,
// which then becomes the new limit for Write.
std::vector<std::string>& ParameterStore::Values(std::string_view keyword) {
  Group* g = Find(keyword);
  if (!g) throw std::out_of_range("no parameter group " + std::string(keyword));
  return g->values;
}

// Replaces the leading values and keeps the rest: writing {"9"} to a group holding 1 2 3 leaves 9
// 2 3, and four values are refused. Size and numbers are checked before the first assignment, so a
// refused call changes nothing.
bool ParameterStore::Write(std::string_view keyword, const std::vector<std::string>& values) {
  Group* g = Find(keyword);
  if (!g || values.size() > g->values.size()) return false;
  for (const std::string& v : values)
    if (!NumberValue(v)) return false;
  for (std::size_t i = 0; i < values.size(); ++i) g->values[i] = values[i];
  return true;
}

bool ParameterStore::LoadFile(const std::string& path, std::string* error) {
  const auto fail = [&](const std::string& why) {
    if (error) *error = path + why;
    return false;
  };
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error) *error = "cannot open " + path;
    return false;
  }
  // Read whole but bounded: a parameter file is a few kilobytes.
  constexpr std::size_t kLargestFile = 1 << 20;
  // The one byte beyond the limit tells a file of exactly the largest size from a larger one
  // without reading the rest.
  std::string text(kLargestFile + 1, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<std::size_t>(in.gcount()));
  if (text.size() > kLargestFile) return fail(" is larger than 1 MiB");

  auto strip = [](std::string_view line) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
    return line;
  };
  std::istringstream lines(text);
  std::string line;
  if (!std::getline(lines, line) || strip(line) != "KERV START") return fail(" does not start with \"KERV START\"");
  // Checked whole before anything changes: a refused file leaves the table alone.
  std::vector<Group> loaded = groups_;
  for (int number = 2; std::getline(lines, line); ++number) {
    const std::string_view content = strip(line);
    if (content == "KERV END") break;
    std::vector<std::string> words = SplitWords(content);
    // A blank line or a keyword without values leaves its group as it was.
    if (words.size() < 2) continue;
    const std::string keyword = UpperAscii(words[0]);
    auto g = std::find_if(loaded.begin(), loaded.end(), [&](const Group& x) { return x.keyword == keyword; });
    // Unknown keywords are skipped, not refused; this also lets the version line that SaveFile
    // writes second pass through.
    if (g == loaded.end()) continue;
    const std::string where = " line " + std::to_string(number) + " (" + keyword + "): ";
    if (words.size() - 1 > kMostValuesPerGroup)
      return fail(where + "more than " + std::to_string(kMostValuesPerGroup) + " values");
    for (std::size_t w = 1; w < words.size(); ++w)
      if (!NumberValue(words[w])) return fail(where + "value " + std::to_string(w) + " is no number");
    // Unlike Write, this may lengthen or shorten the group. If a keyword occurs twice, the later
    // line wins.
    g->values.assign(words.begin() + 1, words.end());
  }
  groups_ = std::move(loaded);
  return true;
}

bool ParameterStore::SaveFile(const std::string& path, const std::string& version_line,
                              std::string* error) const {
  std::ostringstream out;
  out << "KERV START\r\n" << version_line << "\r\n";
  // Find cannot return null here: order_ and groups_ are filled from the same defaults, and no
  // group is ever removed.
  for (const std::string& keyword : order_) {
    out << keyword;
    for (const std::string& v : Find(keyword)->values) out << ' ' << v;
    out << "\r\n";
  }
  out << "KERV END\r\n\r\n";
  // Written whole and renamed into place, so a crash never leaves half a file.
  const platform::ReplaceResult result = platform::ReplaceFile(path, out.str());
  if (!result.ok()) {
    if (error) *error = (result.step == platform::ReplaceStep::kRename ? "cannot replace " : "cannot write ") + path;
    return false;
  }
  return true;
}

}  // namespace kerv_sim
