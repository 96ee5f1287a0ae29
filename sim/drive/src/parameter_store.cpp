#include "kerv_sim/parameter_store.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "parameter_defaults.h"

namespace kerv_sim {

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

std::string UpperAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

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

std::vector<std::string>& ParameterStore::Values(std::string_view keyword) {
  Group* g = Find(keyword);
  if (!g) throw std::out_of_range("no parameter group " + std::string(keyword));
  return g->values;
}

bool ParameterStore::Write(std::string_view keyword, const std::vector<std::string>& values) {
  Group* g = Find(keyword);
  if (!g || values.size() > g->values.size()) return false;
  for (const std::string& v : values)
    if (!NumberValue(v)) return false;
  for (std::size_t i = 0; i < values.size(); ++i) g->values[i] = values[i];
  return true;
}

bool ParameterStore::LoadFile(const std::string& path, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error) *error = "cannot open " + path;
    return false;
  }
  auto strip = [](std::string line) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    return line;
  };
  std::string line;
  if (!std::getline(in, line) || strip(line) != "KERV START") {
    if (error) *error = path + " does not start with \"KERV START\"";
    return false;
  }
  while (std::getline(in, line)) {
    line = strip(line);
    if (line == "KERV END") break;
    std::vector<std::string> words = SplitWords(line);
    if (words.size() < 2) continue;
    Group* g = Find(UpperAscii(words[0]));
    if (!g) continue;
    g->values.assign(words.begin() + 1, words.end());
  }
  return true;
}

bool ParameterStore::SaveFile(const std::string& path, const std::string& version_line,
                              std::string* error) const {
  std::ostringstream out;
  out << "KERV START\r\n" << version_line << "\r\n";
  for (const std::string& keyword : order_) {
    out << keyword;
    for (const std::string& v : Find(keyword)->values) out << ' ' << v;
    out << "\r\n";
  }
  out << "KERV END\r\n\r\n";
  // Written whole and renamed into place, so a crash never leaves half a file.
  const std::string temp = path + ".tmp";
  {
    std::ofstream file(temp, std::ios::binary | std::ios::trunc);
    file << out.str();
    if (!file.flush()) {
      if (error) *error = "cannot write " + temp;
      return false;
    }
  }
  if (std::rename(temp.c_str(), path.c_str()) != 0) {
    if (error) *error = "cannot replace " + path;
    return false;
  }
  return true;
}

}  // namespace kerv_sim
