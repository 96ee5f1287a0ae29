/*
 * Writes and reads the archive's length-prefixed texts, and does the bounds-checked copying
 * beneath the reader's other items. The first item that does not fit clears ok_, after which each
 * read fails and leaves its target unchanged, so a caller can run the whole item list and look at
 * ok() once at the end.
 */
#include "archive_stream.h"

namespace comtera::archive {

static_assert(std::endian::native == std::endian::little, "the archive is little-endian");

// A text of 5 bytes gets the prefix 05 and one of 300 bytes FF 2C 01. At 65534 bytes the long form
// FF FF FF FE FF 00 00 is already needed, because the reader takes a two-byte 0xFFFE as a mark,
// not a length.
void Writer::Text(const std::string& s) {
  const std::size_t n = s.size();
  if (n < 0xFF) {
    const std::uint8_t len = static_cast<std::uint8_t>(n);
    Raw(&len, 1);
  } else if (n < 0xFFFE) {
    const std::uint8_t mark = 0xFF;
    const std::uint16_t len = static_cast<std::uint16_t>(n);
    Raw(&mark, 1);
    Raw(&len, 2);
  } else {
    const std::uint8_t mark = 0xFF;
    const std::uint16_t wide = 0xFFFF;
    const std::uint32_t len = static_cast<std::uint32_t>(n);
    Raw(&mark, 1);
    Raw(&wide, 2);
    Raw(&len, 4);
  }
  out_.append(s);
}

bool Reader::Take(void* p, std::size_t n) {
  if (!ok_ || in_.size() - pos_ < n) {
    ok_ = false;
    return false;
  }
  std::memcpy(p, in_.data() + pos_, n);
  pos_ += n;
  return true;
}

void Reader::Text(std::string& s) {
  std::uint8_t short_len = 0;
  if (!Take(&short_len, 1)) return;
  std::uint32_t len = short_len;
  if (short_len == 0xFF) {
    std::uint16_t mid = 0;
    if (!Take(&mid, 2)) return;
    len = mid;
    if (mid == 0xFFFF && !Take(&len, 4)) return;
    // 0xFFFE marks a wide-character text, which this program never writes.
    if (mid == 0xFFFE) ok_ = false;
  }
  // A length beyond the rest of the file is damage, not an allocation.
  if (!ok_ || in_.size() - pos_ < len) {
    ok_ = false;
    return;
  }
  s.assign(in_.data() + pos_, len);
  pos_ += len;
}

}  // namespace comtera::archive
