/*
 * Checks the decoding of 32-bit float words from a table of four bytes, lowest first, against
 * doubles.
 */
#include "platform/c32_float.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct C32Case {
  std::uint8_t b0, b1, b2, b3;
  double value;
};

TEST(C32Float, WordsOfTheFormat) {
  // b3 is a two's complement exponent, the top bit of b2 the sign, the 23 bits below it a fraction
  // f. The value is (1 + f) or, when negative, (-2 + f), times 2^b3: 00 00 C0 FD gives -1.5 / 8 =
  // -0.1875.
  const C32Case cases[] = {
      {0x00, 0x00, 0x00, 0x00, 1.0},  // zero needs the exponent -128
      {0x00, 0x00, 0x00, 0x80, 0.0},
      {0x34, 0x12, 0xD6, 0x80, 0.0},
      {0x00, 0x00, 0x00, 0x01, 2.0},
      {0x00, 0x00, 0x40, 0xFF, 0.75},
      {0x00, 0x00, 0x80, 0x00, -2.0},
      {0x00, 0x00, 0xC0, 0x00, -1.5},
      {0x00, 0x00, 0x80, 0xFF, -1.0},
      {0x00, 0x00, 0x80, 0xFE, -0.5},
      {0x00, 0x00, 0xC0, 0xFD, -0.1875},
      {0xFF, 0xFF, 0xFF, 0xFF, -0.5 - std::ldexp(1.0, -24)},
      {0xFF, 0xFF, 0x7F, 0x7F, std::ldexp(2.0 - std::ldexp(1.0, -23), 127)},
      {0x00, 0x00, 0x80, 0x7F, -std::ldexp(1.0, 128)},
      {0x00, 0x00, 0x00, 0x81, std::ldexp(1.0, -127)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << std::hex << int{c.b0} << ' ' << int{c.b1} << ' '
                                      << int{c.b2} << ' ' << int{c.b3});
    EXPECT_EQ(platform::C32WordToDouble(platform::C32Word(c.b0, c.b1, c.b2, c.b3)), c.value);
  }
}

}  // namespace
