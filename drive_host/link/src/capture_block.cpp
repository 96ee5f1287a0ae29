/*
 * Parses the capture block one byte per call. All progress is kept in the caller's state, so a
 * block may arrive in pieces of any size; Prepare has to run before a further block, because the
 * step stays at 6 once one is complete.
 */
#include "drive_link/capture_block.h"

namespace drivara2 {

namespace {
constexpr std::uint8_t kCr = 13, kLf = 10, kPrompt = '>';
}

void CaptureDownloadState::Prepare() {
  ParseStep = 1;
  BytesReceived = 0;
  CrSeen = 0;
  LfSeen = 0;
  WatchdogTicks = 0;
  BlockComplete = 0;
  BlockError = 0;
}

CaptureByteResult TakeCaptureByte(CaptureDownloadState& s, std::uint8_t b) {
  switch (s.ParseStep) {
    case 1:
      s.ParseStep = 2;
      break;
    case 2:
      if (b != 0) {
        s.BlockError = -1;
        return CaptureByteResult::kBadMarker;
      }
      s.ParseStep = 3;
      break;
    case 3:
      s.ByteCount = b;
      s.ParseStep = 4;
      break;
    case 4:
      // Low byte first: 0x10 and then 0x27 give 16 + 256 * 39 = 10000.
      s.ByteCount += 256 * b;
      // A block without data has nothing to wait for but its end mark.
      s.ParseStep = s.ByteCount == 0 ? 6 : 5;
      break;
    case 5:
      ++s.BytesReceived;
      if (s.BytesReceived <= kCaptureByteCapacity) s.CaptureBytes[s.BytesReceived] = b;
      if (s.BytesReceived >= s.ByteCount) s.ParseStep = 6;
      s.WatchdogTicks = 0;
      break;
    case 6:
      if (s.LfSeen == -1) {
        if (b == kPrompt) {
          s.BlockComplete = -1;
          return CaptureByteResult::kComplete;
        }
        s.CrSeen = 0;
        s.LfSeen = 0;
      }
      if (s.CrSeen == -1) {
        if (b == kLf)
          s.LfSeen = -1;
        else
          s.CrSeen = 0;
      }
      // Tested after the branch above has cleared CrSeen, so in CR CR LF the second CR still
      // starts an end mark.
      if (b == kCr) s.CrSeen = -1;
      break;
    default:
      break;
  }
  return CaptureByteResult::kContinue;
}

}  // namespace drivara2
