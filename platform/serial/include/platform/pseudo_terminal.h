#pragma once
// A pseudo-terminal as a simulated serial device uses one: the simulator
// holds the master side (non-blocking); the slave side is the device a
// program opens as its port. The slave is set to raw mode and kept open for
// the life of the object, so that the line neither hangs up nor loses output
// while no program has the port open.
#include <string>

namespace platform {

class PseudoTerminal {
 public:
  PseudoTerminal();
  ~PseudoTerminal();
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  // Whether the pair could be made; error() says why not.
  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }

  int master() const { return master_; }
  const std::string& slave_path() const { return slave_path_; }

 private:
  int master_ = -1;
  int slave_ = -1;
  std::string slave_path_;
  std::string error_;
};

}  // namespace platform
