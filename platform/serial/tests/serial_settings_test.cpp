/*
 * Checks that a settings text of speed, parity, data bits and stop bits is either parsed into a
 * value that can be written back as text, or refused with a message naming the part at fault.
 */
#include "platform/serial_settings.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(SerialSettings, AcceptedStringsAreReportedWithLowerCaseParity) {
  const struct {
    const char* text;
    const char* reported;
    int bits_per_character;
  } cases[] = {
      {"9600,o,8,2", "9600,o,8,2", 12},
      {"9600,O,8,2", "9600,o,8,2", 12},
      {"38400,E,8,1", "38400,e,8,1", 11},
      {"19200,n,7,1", "19200,n,7,1", 9},
      {"4800,m,8,1", "4800,m,8,1", 11},
      {"56000,s,5,2", "56000,s,5,2", 9},
      {"115200,N,8,1", "115200,n,8,1", 10},
  };
  for (const auto& c : cases) {
    std::string error;
    const auto s = ParseSerialSettings(c.text, &error);
    // Stops the test here on a refusal, because the lines below dereference the result.
    ASSERT_TRUE(s) << c.text << ": " << error;
    EXPECT_EQ(s->ToString(), c.reported);
    // Counts the start bit, data bits, parity bit if there is one, and stop bits: "9600,o,8,2"
    // gives 1+8+1+2 = 12, "19200,n,7,1" gives 1+7+0+1 = 9.
    EXPECT_EQ(s->BitsPerCharacter(), c.bits_per_character) << c.text;
  }
}

TEST(SerialSettings, RefusedStringsSayWhy) {
  const struct {
    const char* text;
    const char* reason;
  } cases[] = {
      {"", "expected speed"},
      {"9600,o,8", "expected speed"},
      {"9600,o,8,2,1", "expected speed"},
      {"9600, o,8,2", "parity"},
      {"96a0,o,8,2", "speed"},
      {"-9600,o,8,2", "speed"},
      {"10,o,8,2", "50 to 4000000"},
      {"99999999,o,8,2", "speed"},
      {"9600,x,8,2", "parity"},
      {"9600,odd,8,2", "parity"},
      {"9600,o,9,2", "data bits"},
      {"9600,o,4,2", "4 data bits cannot be set"},
      {"19200,n,7,1.5", "1.5 stop bits cannot be set"},
      {"9600,o,8,3", "stop bits"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(ParseSerialSettings(c.text, &error)) << c.text;
    // Looks for a fragment only, so the wording around it may change as long as the part at fault
    // is still named.
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.text << " -> " << error;
  }
}

}  // namespace
}  // namespace platform
