#pragma once
// Opening and setting up a tty as a COM port, shared by the event-loop port
// and the timed port: the COM k rule, the exclusive lock, raw mode and the
// line settings.
#include <string>

#include "platform/serial_port.h"
#include "platform/serial_settings.h"

namespace platform::detail {

// Opens COM k's device read-write, non-blocking, without becoming its
// controlling terminal, and locks it for this process alone. On success *fd
// holds the descriptor and *path the device; otherwise 8002 (no such port:
// no device, or one that is no serial device), 8005 (in use) or 8015 (a port
// that exists but cannot be opened, with the system's reason), and errno
// tells why.
SerialError OpenComDevice(int port, int* fd, std::string* path);
// The same for a device path already chosen for COM k.
SerialError OpenComDeviceAt(int port, const std::string& path, int* fd, std::string* path_out);

// Raw mode and the given speed, parity, data and stop bits; no flow control.
// Returns an empty string on success, else the reason. A pseudo-terminal has
// no line: settings it refuses are left off and it is set raw all the same.
std::string ConfigureTtyLine(int fd, const SerialSettings& settings);

// Why a line stopped after a read or write on `fd` ended it with
// `error_number` (0: end of file): 0 when the device reports a hang-up (a
// write to a hung-up tty fails with EIO), else the error number.
int LineLossErrno(int fd, int error_number);
// The words for a loss of LineLossErrno: "the peer hung up" for 0, else
// "the line failed: <the system's reason>".
std::string LineLossText(int loss_errno);

}  // namespace platform::detail
