#pragma once
// How a program word travels over the data register to the DSP board: the
// word-start pair 0x2A, 0x1A, then 32 bit pairs from the most significant
// bit down, 0x25 0x15 for a 1 and 0x26 0x16 for a 0. Between words the
// register rests at the idle byte 0x16.
#include <cstdint>
#include <span>
#include <vector>

namespace platform::parallel {

inline constexpr std::uint8_t kIdleByte = 0x16;
inline constexpr std::uint8_t kWordStart[2] = {0x2A, 0x1A};
inline constexpr std::uint8_t kOneBit[2] = {0x25, 0x15};
inline constexpr std::uint8_t kZeroBit[2] = {0x26, 0x16};
inline constexpr std::size_t kBytesPerWord = 66;

// Appends the 66 data-register bytes of one word.
void AppendWordBytes(std::uint32_t word, std::vector<std::uint8_t>& out);

// The words of a block: 4 bytes little-endian each, an incomplete last word
// padded with zero bytes.
std::vector<std::uint32_t> WordsOf(std::span<const std::uint8_t> block);

// The data-register bytes of a whole block.
std::vector<std::uint8_t> EncodeBlock(std::span<const std::uint8_t> block);

// Reads words back out of a data-register byte stream: each word-start pair
// followed by 32 bit pairs gives one word; idle bytes and anything that is
// no pair are skipped, a word cut short is dropped.
std::vector<std::uint32_t> DecodeWords(std::span<const std::uint8_t> bytes);

}  // namespace platform::parallel
