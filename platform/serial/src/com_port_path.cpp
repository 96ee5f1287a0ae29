#include "platform/com_port_path.h"

#include <sys/stat.h>

#include <cstdlib>

namespace platform {

std::string ComPortLinkName(int port) { return "COM" + std::to_string(port); }

std::string ComPortEntryPath(int port) {
  const char* dir = std::getenv(kComPortDirEnv);
  if (!dir || !*dir) return {};
  return std::string(dir) + "/" + ComPortLinkName(port);
}

std::string ComPortDevicePath(int port) {
  const std::string link = ComPortEntryPath(port);
  struct stat st {};
  // A dangling link still wins: the simulator that owned it is gone, and
  // falling through to a real ttyS of the same number would surprise.
  if (!link.empty() && lstat(link.c_str(), &st) == 0) return link;
  return "/dev/ttyS" + std::to_string(port - 1);
}

}  // namespace platform
