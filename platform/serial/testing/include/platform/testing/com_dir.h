#pragma once
// Test support: a private directory for COMk links, named by MCP_COM_DIR for
// the lifetime of the object, and a raw pseudo-terminal pair published in it.
#include <string>

#include "platform/pseudo_terminal.h"

namespace platform::testing {

class TempComDir {
 public:
  TempComDir();
  ~TempComDir();
  TempComDir(const TempComDir&) = delete;
  TempComDir& operator=(const TempComDir&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::string previous_;
  bool had_previous_ = false;
};

// A pseudo-terminal as the simulators keep theirs, driven by the test from
// the master side. Throws std::runtime_error when it cannot be made.
class PtyPair {
 public:
  PtyPair();
  ~PtyPair();
  PtyPair(const PtyPair&) = delete;
  PtyPair& operator=(const PtyPair&) = delete;

  int master() const { return pty_.master(); }
  const std::string& slave_path() const { return pty_.slave_path(); }
  // Publishes the slave as <dir>/COM<port>.
  void Publish(const std::string& dir, int port);
  // Writes all bytes to the master side; throws when the terminal takes none
  // for five seconds (nobody reads the slave side).
  void Send(const std::string& bytes);
  // What is waiting on the master side.
  std::string Receive();

 private:
  PseudoTerminal pty_;
  std::string link_;
};

}  // namespace platform::testing
