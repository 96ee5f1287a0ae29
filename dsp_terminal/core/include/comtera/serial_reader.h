#pragma once
// What the reader thread does with each read: text is handed to the frame
// line by line; a 0x00 byte starts a CaptureBlock (u16 count, little-endian,
// then that many data bytes), which is assembled apart and handed over whole
// when complete. A read that brings nothing ends a block being received (it
// is dropped, and its end says it was cut) and hands over any text still
// waiting for its line end.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "comtera/thread_notification.h"

namespace comtera {

// ReceiveBuffer's size; a hand-over carries at most one byte less (its NUL).
inline constexpr std::size_t kReceiveBufferSize = 65536;
// The GraphRawBlock buffer: the largest block (65535 bytes) and its closing 0.
inline constexpr std::size_t kGraphRawBlockSize = 66000;

enum class BlockHeader { kNothing = 0, kLowCount = 1, kCountKnown = 2 };

class SerialReaderMachine {
 public:
  // `outside_block` follows OutsideBlockEvent: false while a block arrives.
  SerialReaderMachine(TransferShared& shared, NotificationSink notify,
                      std::function<void(bool outside_block)> outside_block);

  // One read of n bytes; n == 0 is a read that timed out empty.
  void OnRead(const std::uint8_t* data, std::size_t n);

  bool InBlock() const { return in_block_; }
  BlockHeader Header() const { return header_; }
  const std::string& PendingText() const { return pending_; }

 private:
  // What is left of a read after a block completed: text from a marker on.
  struct Rest {
    const std::uint8_t* data;
    std::size_t n;
  };
  void OnText(const std::uint8_t* data, std::size_t n);
  void StartBlock();
  void CountKnown();
  // Stores block data; a whole read of data lowers ProgressRemaining by its
  // size (`progress_by`) and reports progress.
  Rest CollectFrom(const std::uint8_t* data, std::size_t n, std::size_t progress_by);
  Rest Complete(const std::uint8_t* rest, std::size_t n);
  void Abandon();
  void HandOver(const char* text, std::size_t n);
  void HandOverPendingUpTo(std::size_t end);
  void Notify(NotificationCode code);

  TransferShared& shared_;
  NotificationSink notify_;
  std::function<void(bool)> outside_block_;

  std::string pending_;
  std::vector<char> receive_buffer_;  // hand-over copy, NUL-terminated
  std::vector<std::uint8_t> block_;   // the block being assembled
  bool in_block_ = false;
  BlockHeader header_ = BlockHeader::kNothing;
  std::uint8_t low_count_ = 0;
  std::size_t count_ = 0;
  std::size_t collected_ = 0;
};

}  // namespace comtera
