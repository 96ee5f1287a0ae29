#pragma once
// How the worker threads report to the main frame: one synchronous call per
// event (the worker waits until the frame has handled it), so that the text
// and block the call points at are not reused before the frame has copied
// them.
#include <atomic>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

namespace comtera {

enum class NotificationCode : int {
  kTextArrived = 0,    // text is in the worker's ReceiveBuffer
  kStarted = 1,        // a transfer or block starts; arg: TransferMode, 0 from the reader
  kProgress = 2,       // ProgressTotal / ProgressRemaining changed
  kEnded = 3,          // the transfer or block ended; arg: TransferEnd, text: the failure, if any
  kBlockComplete = 4,  // a whole CaptureBlock is ready
};

struct ThreadNotification {
  NotificationCode code;
  long arg = 0;
  std::string_view text;               // code 0: the worker's ReceiveBuffer, up to its NUL; code 3: the failure, if any
  std::span<const std::uint8_t> block;  // code 4: the block's data bytes
};

using NotificationSink = std::function<void(const ThreadNotification&)>;

// How a transfer ended without a failure, the arg of kEnded (a failure
// carries its text instead).
enum class TransferEnd : long { kFinished = 0, kCancelled = 1 };

enum class TransferMode : int { kIdle = 0, kSymbol = 1, kFlash = 2, kRam = 3, kBinary = 4 };

// The plain integers the workers and the frame share: each is written by one
// side and read by the other.
struct TransferShared {
  std::atomic<int> transfer_mode{0};  // TransferMode
  std::atomic<long> progress_total{0};
  std::atomic<long> progress_remaining{0};
  std::atomic<int> cancel_flag{0};
  std::atomic<long> lines_sent{0};
};

}  // namespace comtera
