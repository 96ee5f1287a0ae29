#pragma once
// Puts a speed on a tty: the standard termios rates directly, any other rate
// through the Linux arbitrary-rate interface. Kept apart because the kernel's
// termios2 header cannot share a translation unit with <termios.h>.
#include <string>

namespace platform::detail {

// Returns an empty string on success, else the reason.
std::string SetLineSpeed(int fd, int baud);

}  // namespace platform::detail
