/*
 * Packs a block of bytes into 32-bit words and spells each word as a start pair followed by one
 * byte pair per bit. EncodeBlock does this by passing the result of WordsOf to AppendWordBytes.
 * DecodeWords goes from bytes back to words, skipping bytes that belong to no word.
 */
#include "platform/parallel/lpt_encoding.h"

namespace platform::parallel {

void AppendWordBytes(std::uint32_t word, std::vector<std::uint8_t>& out) {
  out.insert(out.end(), std::begin(kWordStart), std::end(kWordStart));
  for (int bit = 31; bit >= 0; --bit) {
    const std::uint8_t* pair = ((word >> bit) & 1u) != 0 ? kOneBit : kZeroBit;
    out.insert(out.end(), pair, pair + 2);
  }
}

// The first byte is the lowest: 78 56 34 12 gives 0x12345678. A short last group leaves its high
// bytes zero, so FF EE gives 0x0000EEFF and the block's length is lost.
std::vector<std::uint32_t> WordsOf(std::span<const std::uint8_t> block) {
  std::vector<std::uint32_t> words;
  words.reserve((block.size() + 3) / 4);
  for (std::size_t i = 0; i < block.size(); i += 4) {
    std::uint32_t w = 0;
    for (std::size_t k = 0; k < 4 && i + k < block.size(); ++k)
      w |= static_cast<std::uint32_t>(block[i + k]) << (8 * k);
    words.push_back(w);
  }
  return words;
}

std::vector<std::uint8_t> EncodeBlock(std::span<const std::uint8_t> block) {
  std::vector<std::uint8_t> out;
  out.reserve((block.size() + 3) / 4 * kBytesPerWord);
  for (const std::uint32_t w : WordsOf(block)) AppendWordBytes(w, out);
  return out;
}

std::vector<std::uint32_t> DecodeWords(std::span<const std::uint8_t> bytes) {
  std::vector<std::uint32_t> words;
  std::size_t i = 0;
  const auto pair_at = [&](std::size_t at, const std::uint8_t* pair) {
    return at + 1 < bytes.size() && bytes[at] == pair[0] && bytes[at + 1] == pair[1];
  };
  while (i < bytes.size()) {
    if (!pair_at(i, kWordStart)) {
      ++i;
      continue;
    }
    std::size_t at = i + 2;
    std::uint32_t w = 0;
    int bits = 0;
    for (; bits < 32; ++bits, at += 2) {
      if (pair_at(at, kOneBit)) w = (w << 1) | 1u;
      else if (pair_at(at, kZeroBit)) w <<= 1;
      else break;
    }
    if (bits == 32) words.push_back(w);
    // After a word cut short, the scan resumes at the pair that broke it, which may itself be a
    // start pair.
    i = at;
  }
  return words;
}

}  // namespace platform::parallel
