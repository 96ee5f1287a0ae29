#pragma once
// The one exchange with the drive that is in flight: the reply gathered so
// far, the flags that end the wait, and what the receive handler does with
// input (the receive mode).
#include <cstdint>
#include <string>

namespace drivara2 {

// A keyword, each argument after one blank, and a CR; written to the port
// exactly as the caller composed it. A bare CR probes the link or aborts a
// running drive procedure.
using DriveCommandLine = std::string;

// Flags of the program are 16-bit: -1 true, 0 false.
inline constexpr std::int16_t kTrue = -1;
inline constexpr std::int16_t kFalse = 0;

// What the receive handler does with input. Any other value acts as kIdle.
namespace receive_mode {
inline constexpr std::uint8_t kIdle = 0;           // to the terminal when open, else dropped
inline constexpr std::uint8_t kHold = 4;           // left unread in the port
inline constexpr std::uint8_t kFlashErase = 8;     // watch for "?" and ">"
inline constexpr std::uint8_t kBulkRead = 9;       // gather answers, ">" included
inline constexpr std::uint8_t kCommandReply = 10;  // reply ends at ">"
inline constexpr std::uint8_t kFlashProgram = 11;  // watch for "F" and ">"
inline constexpr std::uint8_t kLineReply = 13;     // reply ends at LF or ">"
inline constexpr std::uint8_t kCaptureBlock = 33;  // binary capture block
}  // namespace receive_mode

struct CommandChannel {
  std::string ReplyText;                 // received so far, end mark excluded
  std::int16_t ReplyComplete = kFalse;   // the end mark arrived
  std::uint8_t ReceiveMode = receive_mode::kIdle;
  std::int16_t TickCount = 0;            // whole seconds since the exchange began
  std::int16_t TickLimit = 10;           // time-out of the exchange in seconds
  std::int16_t TimedOut = kFalse;        // ran out of time or was cancelled
  // Cancel counters of the close-loop and homing busy dialogs: 0 idle or just
  // cancelled, 1..9 seconds since Cancel, 10 give up now, -1 given up.
  std::int16_t ServoCancelTicks = 0;
  std::int16_t HomeCancelTicks = 0;
};

}  // namespace drivara2
