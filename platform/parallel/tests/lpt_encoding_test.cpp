/*
 * Checks the encoding of a single word byte by byte, the round trip of a block through
 * DecodeWords, and the error text for a device that is not there.
 */
#include "platform/parallel/lpt_encoding.h"

#include <gtest/gtest.h>

#include "platform/parallel/ppdev_parallel_port.h"

namespace platform::parallel {
namespace {

TEST(LptEncoding, WordGoesAsStartPairThenBitsFromTheTop) {
  std::vector<std::uint8_t> out;
  AppendWordBytes(0x80000001u, out);
  ASSERT_EQ(out.size(), kBytesPerWord);
  EXPECT_EQ((std::vector<std::uint8_t>(out.begin(), out.begin() + 4)),
            (std::vector<std::uint8_t>{0x2A, 0x1A, 0x25, 0x15}));
  // Bits 30 down to 1 are zero, so bytes 4 to 63 are 30 zero pairs; bit 0 takes the last two of
  // the 66 bytes.
  for (std::size_t i = 4; i < 64; i += 2) {
    EXPECT_EQ(out[i], 0x26) << i;
    EXPECT_EQ(out[i + 1], 0x16) << i;
  }
  EXPECT_EQ(out[64], 0x25);
  EXPECT_EQ(out[65], 0x15);
}

TEST(LptEncoding, BlocksRoundTripAndAShortLastWordIsPaddedWithZeros) {
  const std::vector<std::uint8_t> block{0x78, 0x56, 0x34, 0x12, 0xFF, 0xEE};
  EXPECT_EQ(WordsOf(block), (std::vector<std::uint32_t>{0x12345678u, 0x0000EEFFu}));
  // The decoder has to step over an idle byte on either side of the words.
  std::vector<std::uint8_t> line{kIdleByte};
  const auto encoded = EncodeBlock(block);
  line.insert(line.end(), encoded.begin(), encoded.end());
  line.push_back(kIdleByte);
  EXPECT_EQ(DecodeWords(line), WordsOf(block));
  // A word cut short is no word.
  const std::vector<std::uint8_t> cut(line.begin(), line.end() - 10);
  // The 10 bytes removed are the closing idle byte and the last 9 of the second word, so only the
  // first word is complete.
  EXPECT_EQ(DecodeWords(cut), (std::vector<std::uint32_t>{0x12345678u}));
}

TEST(PpdevParallelPort, AMissingDeviceSaysWhy) {
  std::string error;
  EXPECT_EQ(PpdevParallelPort::Open("/nonexistent/parport9", &error), nullptr);
  EXPECT_NE(error.find("/nonexistent/parport9"), std::string::npos);
}

}  // namespace
}  // namespace platform::parallel
