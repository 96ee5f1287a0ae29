/*
 * Checks EncodeC32Float against DecodeC32, a second reading of the format that shares no code with
 * the encoder. Fixed byte patterns pin the encoding itself, and random values bound the rounding
 * error. The remaining tests cover both ends of the range, where values saturate, become zero or
 * round to the smallest magnitude.
 */
#include "kerv_sim/c32_float.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "c32_decoder.h"

namespace kerv_sim {
namespace {

using Bytes = std::array<std::uint8_t, 4>;
using testing::DecodeC32;

// Byte patterns and the values they stand for, byte 0 first.
TEST(C32Float, EncoderAgreesWithAnIndependentDecoderOnTheDefiningValues) {
  // Worked case: 00 00 40 FF has exponent -1 and fraction 0x40 * 65536 / 8388608 = 0.5, so it
  // reads (1 + 0.5) / 2 = 0.75. With the sign bit set the mantissa is -2 plus the fraction, so 00
  // 00 C0 00 reads -1.5.
  const struct {
    Bytes bytes;
    double value;
    bool canonical;  // the encoder's own form of that value
  } cases[] = {
      {{0x00, 0x00, 0x00, 0x00}, 1.0, true},
      {{0x00, 0x00, 0x00, 0x80}, 0.0, true},
      {{0x34, 0x12, 0xD6, 0x80}, 0.0, false},
      {{0x00, 0x00, 0x00, 0x01}, 2.0, true},
      {{0x00, 0x00, 0x40, 0xFF}, 0.75, true},
      {{0x00, 0x00, 0x80, 0x00}, -2.0, true},
      {{0x00, 0x00, 0xC0, 0x00}, -1.5, true},
      {{0x00, 0x00, 0x80, 0xFF}, -1.0, true},
      {{0x00, 0x00, 0x80, 0xFE}, -0.5, true},
      {{0x00, 0x00, 0xC0, 0xFD}, -0.1875, true},
      {{0xFF, 0xFF, 0xFF, 0xFF}, -0.5 - std::ldexp(1.0, -24), true},
      {{0xFF, 0xFF, 0x7F, 0x7F}, std::ldexp(2.0 - std::ldexp(1.0, -23), 127), true},
      {{0x00, 0x00, 0x80, 0x7F}, -std::ldexp(1.0, 128), true},
      {{0x00, 0x00, 0x00, 0x81}, std::ldexp(1.0, -127), true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DecodeC32(c.bytes), c.value) << c.value;
    const Bytes encoded = EncodeC32Float(c.value);
    // Exponent byte 0x80 means zero whatever the other bytes hold, so the non-canonical row cannot
    // come back byte for byte and is compared by value only.
    if (c.canonical) {
      EXPECT_EQ(encoded, c.bytes) << c.value;
    }
    EXPECT_EQ(DecodeC32(encoded), c.value) << c.value;
  }
}

TEST(C32Float, AnyValueInRangeComesBackWithinHalfAStep) {
  // The fixed seed makes the generator repeat its sequence on each run.
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> mantissa(-2.0, 2.0);
  std::uniform_int_distribution<int> exponent(-120, 120);
  for (int i = 0; i < 20000; ++i) {
    const double v = std::ldexp(mantissa(rng), exponent(rng));
    const double back = DecodeC32(EncodeC32Float(v));
    // The allowance is relative to the value, because the spacing of the format's values doubles
    // with each exponent.
    EXPECT_LE(std::fabs(back - v), std::fabs(v) * std::ldexp(1.0, -23)) << v;
  }
}

TEST(C32Float, OutOfRangeValuesSaturateOrVanish) {
  // The range is not symmetric: positive mantissas stop at 2 - 2^-23, but a negative one can be
  // exactly -2, so the negative limit is -2^128.
  const double largest = std::ldexp(2.0 - std::ldexp(1.0, -23), 127);
  EXPECT_EQ(DecodeC32(EncodeC32Float(1e300)), largest);
  EXPECT_EQ(DecodeC32(EncodeC32Float(INFINITY)), largest);
  EXPECT_EQ(DecodeC32(EncodeC32Float(-1e300)), -std::ldexp(1.0, 128));
  EXPECT_EQ(DecodeC32(EncodeC32Float(1e-300)), 0.0);
  EXPECT_EQ(DecodeC32(EncodeC32Float(-1e-300)), 0.0);
  EXPECT_EQ(DecodeC32(EncodeC32Float(NAN)), 0.0);
}

// At the bottom of the range a value takes the nearer of zero and the
// smallest magnitude of its sign; -2^-127 itself has no exact form.
TEST(C32Float, TheSmallestMagnitudesRoundToTheNearestValue) {
  const double tiny = std::ldexp(1.0, -127);
  // With exponent -127 the negative mantissa closest to zero is -1 - 2^-23. A plain -2^-127 would
  // need mantissa -2 at exponent -128, which is the code for zero.
  const double smallest_negative = -tiny * (1 + std::ldexp(1.0, -23));
  const struct {
    double value;
    Bytes bytes;
  } cases[] = {
      {-tiny, {0xFF, 0xFF, 0xFF, 0x81}},
      {-tiny * (1 + std::ldexp(1.0, -24)), {0xFF, 0xFF, 0xFF, 0x81}},
      {smallest_negative * 0.51, {0xFF, 0xFF, 0xFF, 0x81}},
      {smallest_negative * 0.49, {0x00, 0x00, 0x00, 0x80}},
      {tiny * 0.75, {0x00, 0x00, 0x00, 0x81}},
      {tiny * 0.49, {0x00, 0x00, 0x00, 0x80}},
  };
  // The factors 0.51 and 0.49 lie on either side of the midpoint between zero and the smallest
  // magnitude, so the first keeps its sign and the second becomes zero.
  for (const auto& c : cases) EXPECT_EQ(EncodeC32Float(c.value), c.bytes) << c.value;
  EXPECT_EQ(DecodeC32({0xFF, 0xFF, 0xFF, 0x81}), smallest_negative);
}

}  // namespace
}  // namespace kerv_sim
