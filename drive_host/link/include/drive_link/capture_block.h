#pragma once
// The binary capture block inside the drive's text stream: one unexamined
// byte, a 0x00 marker, a 16-bit little-endian byte count N, N data bytes, then
// CR LF ">" (other bytes may stand before that end mark).
#include <array>
#include <cstdint>

namespace drivara2 {

// Data bytes the host stores; bytes beyond are counted, not stored.
inline constexpr std::int32_t kCaptureByteCapacity = 32000;

struct CaptureDownloadState {
  std::uint8_t ParseStep = 1;  // 1 lead byte, 2 marker, 3/4 count, 5 data, 6 end mark
  std::int32_t ByteCount = 0;  // the block's N as received (the capture set-up takes it over)
  std::int32_t BytesReceived = 0;
  std::array<std::uint8_t, kCaptureByteCapacity + 1> CaptureBytes{};  // data byte k at index k
  std::int16_t CrSeen = 0;
  std::int16_t LfSeen = 0;
  std::int16_t WatchdogTicks = 0;  // seconds without a data byte (counted by the download)
  std::int16_t BlockComplete = 0;
  std::int16_t BlockError = 0;

  // Ready for the next block (the byte count and the stored bytes stay).
  void Prepare();
};

enum class CaptureByteResult { kContinue, kComplete, kBadMarker };

// Takes one byte of the block. A count of 0 goes straight to the end-mark
// search; no count can move a store outside CaptureBytes.
CaptureByteResult TakeCaptureByte(CaptureDownloadState& state, std::uint8_t byte);

}  // namespace drivara2
