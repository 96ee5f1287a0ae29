#pragma once
// Test support for both builds' export tests: the defined symbols of a
// shared library's dynamic symbol table, as nm lists them.
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace motion_common::testing {

struct Symbol {
  std::string type, name;
};

// Empty when nm could not be run or found nothing.
inline std::vector<Symbol> DefinedDynamicSymbols(const std::string& library) {
  const std::string command = "nm -D --defined-only '" + library + "' 2>/dev/null";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), &pclose);
  std::vector<Symbol> symbols;
  if (!pipe) return symbols;
  char line[512];
  while (std::fgets(line, sizeof line, pipe.get())) {
    std::istringstream fields(line);
    std::string address;
    Symbol s;
    if (fields >> address >> s.type >> s.name) symbols.push_back(s);
  }
  return symbols;
}

}  // namespace motion_common::testing
