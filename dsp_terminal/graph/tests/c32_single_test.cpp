// "Float DSP32" words to single precision, against the documented words and
// an independent reading of the format.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <random>

#include "c32_decoder.h"
#include "comtera/graph/c32_single.h"

namespace comtera {
namespace {

// The conversion by bit assembly, which holds for exponents -126..127.
float BitAssembly(std::uint32_t w) {
  if (w == 0x80000000u) return 0.0f;
  const std::uint32_t e = w >> 24;
  const std::uint32_t f = w & 0x7FFFFFu;
  if ((w & 0x800000u) == 0) return std::bit_cast<float>((((e + 127u) << 23) & 0x7FFFFFFFu) + f);
  return std::bit_cast<float>((0x80000000u | ((e + 127u) << 23)) - f + 0x800000u);
}

float Oracle(std::uint32_t w) {
  const double exact = kerv_sim::testing::DecodeC32({static_cast<std::uint8_t>(w), static_cast<std::uint8_t>(w >> 8),
                                                     static_cast<std::uint8_t>(w >> 16),
                                                     static_cast<std::uint8_t>(w >> 24)});
  if (exact < -static_cast<double>(std::numeric_limits<float>::max())) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(exact);
}

TEST(C32FloatToSingle, DocumentedWords) {
  const struct {
    std::uint32_t word;
    float value;
  } cases[] = {
      {0x80000000u, 0.0f}, {0x00000000u, 1.0f}, {0x01000000u, 2.0f}, {0xFF800000u, -1.0f}, {0x00400000u, 1.5f},
      // Bytes as they arrive, low first: 00 00 00 80, 34 12 D6 80, 00 00 40 FF, ...
      {0x80D61234u, 0.0f}, {0xFF400000u, 0.75f}, {0x00800000u, -2.0f}, {0x00C00000u, -1.5f},
      {0xFE800000u, -0.5f}, {0xFDC00000u, -0.1875f}, {0xFFFFFFFFu, static_cast<float>(-0.5 - std::ldexp(1.0, -24))},
      {0x7F7FFFFFu, std::numeric_limits<float>::max()}, {0x7F800000u, -std::numeric_limits<float>::infinity()},
      {0x81000000u, static_cast<float>(std::ldexp(1.0, -127))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.word);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(C32FloatToSingle(c.word)), std::bit_cast<std::uint32_t>(c.value));
  }
}

TEST(C32FloatToSingle, EveryExponentAndSignWithRandomFractions) {
  std::mt19937 random(20261217);
  for (int e = -128; e <= 127; ++e) {
    for (const std::uint32_t sign : {0u, 0x800000u}) {
      for (int n = 0; n < 64; ++n) {
        const std::uint32_t fraction = n == 0 ? 0u : n == 1 ? 0x7FFFFFu : random() & 0x7FFFFFu;
        const std::uint32_t word = (static_cast<std::uint32_t>(e) & 0xFFu) << 24 | sign | fraction;
        SCOPED_TRACE(testing::Message() << std::hex << word);
        const float got = C32FloatToSingle(word);
        ASSERT_EQ(std::bit_cast<std::uint32_t>(got), std::bit_cast<std::uint32_t>(Oracle(word)));
        if (e == -128) {
          ASSERT_EQ(got, 0.0f);
        }
        // Beyond the zero word and the denormal exponent the bit assembly agrees.
        if (e >= -126) {
          ASSERT_EQ(std::bit_cast<std::uint32_t>(got), std::bit_cast<std::uint32_t>(BitAssembly(word)));
        }
      }
    }
  }
}

TEST(C32FloatToSingle, ExponentMinus127IsRoundedNotMisread) {
  // (1 + 1/2) x 2^-127 lies below the smallest normal single: rounded to the
  // nearest subnormal, not read as a subnormal bit pattern.
  const float got = C32FloatToSingle(0x81400000u);
  EXPECT_EQ(got, static_cast<float>(1.5 * std::ldexp(1.0, -127)));
  EXPECT_NE(got, BitAssembly(0x81400000u));
}

}  // namespace
}  // namespace comtera
