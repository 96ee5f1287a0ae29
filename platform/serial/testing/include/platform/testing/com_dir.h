#pragma once
// Test support: a private directory for COMk links, named by MCP_COM_DIR for
// the lifetime of the object, and a raw pseudo-terminal pair published in it.
#include <string>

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

// A pseudo-terminal whose slave side is in raw mode and kept open, as the
// simulators keep theirs. The master is non-blocking.
class PtyPair {
 public:
  PtyPair();
  ~PtyPair();
  PtyPair(const PtyPair&) = delete;
  PtyPair& operator=(const PtyPair&) = delete;

  int master() const { return master_; }
  const std::string& slave_path() const { return slave_path_; }
  // Publishes the slave as <dir>/COM<port>.
  void Publish(const std::string& dir, int port);
  // Writes to / reads what is waiting on the master side.
  void Send(const std::string& bytes);
  std::string Receive();

 private:
  int master_ = -1;
  int slave_ = -1;
  std::string slave_path_;
  std::string link_;
};

}  // namespace platform::testing
