#include "platform/com_port_path.h"

#include <sys/stat.h>

#include <cstdlib>

namespace platform {

std::string ComPortLinkName(int port) { return "COM" + std::to_string(port); }

std::string ComPortDevicePath(int port) {
  const char* dir = std::getenv(kComPortDirEnv);
  if (dir && *dir) {
    const std::string link = std::string(dir) + "/" + ComPortLinkName(port);
    struct stat st {};
    // A dangling link still wins: the simulator that owned it is gone, and
    // falling through to a real ttyS of the same number would surprise.
    if (lstat(link.c_str(), &st) == 0) return link;
  }
  return "/dev/ttyS" + std::to_string(port - 1);
}

}  // namespace platform
