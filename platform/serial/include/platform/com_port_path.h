#pragma once
// Which device a port number names. COM k is /dev/ttyS(k-1), unless the
// directory named by the environment variable MCP_COM_DIR holds an entry named
// "COMk": simulated devices publish themselves there as links to their
// pseudo-terminals. Port numbers come from settings stores as numbers only,
// so no stored text can point the port at an arbitrary file.
#include <string>

namespace platform {

inline constexpr const char* kComPortDirEnv = "MCP_COM_DIR";

// The link name a simulator publishes for port k ("COMk").
std::string ComPortLinkName(int port);

// The device path that opening port k uses.
std::string ComPortDevicePath(int port);

// Where a simulator publishes port k ("$MCP_COM_DIR/COMk"), whether or not
// one is there now; empty without MCP_COM_DIR.
std::string ComPortEntryPath(int port);

}  // namespace platform
