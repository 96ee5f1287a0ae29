/*
 * Splits a serial byte stream into text and graph blocks, wherever the reads happen to cut it. A
 * block is a zero byte, a two-byte count with the low byte first, and that many data bytes; the
 * rest is text. OnRead passes input to OnText outside a block and to CollectFrom inside one, and
 * Complete returns what follows a block so that OnText can find the next. header_, count_,
 * collected_ and block_ carry an unfinished block from read to read, and pending_ an unfinished
 * line.
 */
#include <algorithm>
#include <cstring>

#include "comtera/serial_reader.h"

namespace comtera {
namespace {

constexpr std::uint8_t kBlockMarker = 0x00;

}  // namespace

SerialReaderMachine::SerialReaderMachine(TransferShared& shared, NotificationSink notify,
                                         std::function<void(bool)> outside_block)
    : shared_(shared),
      notify_(std::move(notify)),
      outside_block_(std::move(outside_block)),
      receive_buffer_(kReceiveBufferSize) {
  block_.reserve(kGraphRawBlockSize);
}

void SerialReaderMachine::OnRead(const std::uint8_t* data, std::size_t n) {
  // An empty read ends the waiting: an open block is dropped, and held text goes out although no
  // line end has come.
  if (n == 0) {
    if (in_block_) {
      Abandon();
    } else if (!pending_.empty()) {
      HandOverPendingUpTo(pending_.size());
    }
    return;
  }
  if (!in_block_) return OnText(data, n);
  Rest rest{nullptr, 0};
  if (header_ == BlockHeader::kCountKnown) {
    // The whole read counts as progress, even bytes beyond the end of the block; CollectFrom keeps
    // the remaining value from going below 0.
    rest = CollectFrom(data, n, n);
  } else {
    // The count's missing bytes first; what follows them is data.
    std::size_t used = 0;
    if (header_ == BlockHeader::kNothing) {
      low_count_ = data[used++];
      header_ = BlockHeader::kLowCount;
    }
    // Only the low byte of the count has come; header_ remembers that, and the next read starts
    // with the high byte.
    if (used == n) return;
    // Bytes 0x2C and 0x01 give 44 + 256 = 300.
    count_ = low_count_ + 256u * data[used++];
    CountKnown();
    rest = CollectFrom(data + used, n - used, 0);
  }
  if (rest.n > 0) OnText(rest.data, rest.n);
}

void SerialReaderMachine::OnText(const std::uint8_t* data, std::size_t n) {
  // A completed block can be followed by the next one in the same read.
  while (n > 0) {
    const auto* marker = static_cast<const std::uint8_t*>(std::memchr(data, kBlockMarker, n));
    if (!marker) {
      pending_.append(reinterpret_cast<const char*>(data), n);
      std::size_t end = pending_.rfind('\n');
      // A CR counts as a line end only if no LF is held: "ab\ncd\r" hands over "ab\n" and keeps
      // "cd\r".
      if (end == std::string::npos) end = pending_.rfind('\r');
      if (end != std::string::npos) HandOverPendingUpTo(end + 1);
      return;
    }
    const std::size_t i = static_cast<std::size_t>(marker - data);
    // Opened before the text in front of the marker is handed over, so outside_block_(false), and
    // kStarted if the count is here too, come before that text.
    StartBlock();
    pending_.append(reinterpret_cast<const char*>(data), i);
    std::size_t used = i + 1;
    if (used < n) {
      low_count_ = data[used++];
      header_ = BlockHeader::kLowCount;
      if (used < n) {
        count_ = low_count_ + 256u * data[used++];
        CountKnown();
      }
    }
    if (!pending_.empty()) HandOverPendingUpTo(pending_.size());
    // With the header incomplete the read is used up, and OnRead goes on from header_ next time.
    if (header_ != BlockHeader::kCountKnown) return;
    // A count of 0 completes here at once with an empty block.
    const Rest rest = CollectFrom(data + used, n - used, 0);
    data = rest.data;
    n = rest.n;
  }
}

void SerialReaderMachine::StartBlock() {
  outside_block_(false);
  header_ = BlockHeader::kNothing;
  collected_ = 0;
  count_ = 0;
  block_.clear();
  in_block_ = true;
}

void SerialReaderMachine::CountKnown() {
  header_ = BlockHeader::kCountKnown;
  // Both values are set before the notice, so its receiver already reads the ones for this block.
  shared_.progress_total = static_cast<long>(count_);
  shared_.progress_remaining = static_cast<long>(count_);
  Notify(NotificationCode::kStarted);
}

SerialReaderMachine::Rest SerialReaderMachine::CollectFrom(const std::uint8_t* data, std::size_t n,
                                                           std::size_t progress_by) {
  // Never takes more than the block still needs: with count_ 300 and 290 collected, a read of 15
  // bytes gives 10 to the block and 5 to Complete.
  const std::size_t take = std::min(n, count_ - collected_);
  block_.insert(block_.end(), data, data + take);
  collected_ += take;
  // Data that arrives in the same read as the end of the count comes with 0 here and raises no
  // progress notice.
  if (progress_by > 0) {
    const long left = shared_.progress_remaining.load() - static_cast<long>(progress_by);
    shared_.progress_remaining = std::max(0L, left);
    Notify(NotificationCode::kProgress);
  }
  if (collected_ < count_) return {nullptr, 0};
  return Complete(data + take, n - take);
}

SerialReaderMachine::Rest SerialReaderMachine::Complete(const std::uint8_t* rest, std::size_t n) {
  in_block_ = false;
  header_ = BlockHeader::kNothing;
  collected_ = 0;
  // The text after the block is shown as it is, up to a marker that starts
  // the next block.
  const auto* marker = static_cast<const std::uint8_t*>(std::memchr(rest, kBlockMarker, n));
  const std::size_t text = marker ? static_cast<std::size_t>(marker - rest) : n;
  if (text > 0) HandOver(reinterpret_cast<const char*>(rest), text);
  outside_block_(true);
  Notify(NotificationCode::kEnded);
  // The span points into block_, which the next StartBlock clears, so it is valid only until then.
  notify_({NotificationCode::kBlockComplete, 0, {}, std::span(block_.data(), count_)});
  if (!marker) return {nullptr, 0};
  // The marker stays in the remainder, so OnText finds it at once and starts the next block.
  return {marker, n - text};
}

void SerialReaderMachine::Abandon() {
  // Said as cut, not as "Loading finished": the block is dropped.
  const std::string said = header_ == BlockHeader::kCountKnown
                               ? "Graph block cut short: " + std::to_string(collected_) + " of " +
                                     std::to_string(count_) + " bytes received"
                               : std::string("Graph block cut short: its length did not arrive");
  // Reset only now, because the text above needs the old values. No kBlockComplete follows, so the
  // partial data reaches nobody.
  in_block_ = false;
  header_ = BlockHeader::kNothing;
  collected_ = 0;
  block_.clear();
  notify_({NotificationCode::kEnded, 0, said, {}});
  outside_block_(true);
}

void SerialReaderMachine::HandOverPendingUpTo(std::size_t end) {
  HandOver(pending_.data(), end);
  pending_.erase(0, end);
}

void SerialReaderMachine::HandOver(const char* text, std::size_t n) {
  // In pieces that fit ReceiveBuffer with its NUL.
  while (n > 0) {
    const std::size_t piece = std::min(n, kReceiveBufferSize - 1);
    std::memcpy(receive_buffer_.data(), text, piece);
    receive_buffer_[piece] = '\0';
    // The view points into receive_buffer_, which the next piece overwrites. A text longer than
    // kReceiveBufferSize - 1 bytes arrives as several notices.
    notify_({NotificationCode::kTextArrived, 0, std::string_view(receive_buffer_.data(), piece), {}});
    text += piece;
    n -= piece;
  }
}

void SerialReaderMachine::Notify(NotificationCode code) { notify_({code, 0, {}, {}}); }

}  // namespace comtera
