// Layouts are fixed by the static assertions of the public header, compiled
// here as C++ and (layout_c_check.c) as C; the helix fields overlay the via point.
#include <cstring>

#include <gtest/gtest.h>

#include "QMXLPCI_50.h"
#include "records.h"

extern "C" int qmx_layout_c_check(void);

TEST(RecordLayout, CAndCppSeeTheSameSizes) {
  EXPECT_EQ(qmx_layout_c_check(), 200 + 104 + 2304);
}

TEST(RecordLayout, HelixFieldsOverlayTheViaPoint) {
  IPO_COMMAND command{};
  command.helixDirection = 1;
  command.helixPlane = QMX_PLANE_ZX;
  command.helixPitch = -2.5;
  unsigned char bytes[200];
  std::memcpy(bytes, &command, sizeof bytes);
  std::int32_t direction;
  std::uint16_t plane;
  double pitch;
  std::memcpy(&direction, bytes + 168, 4);
  std::memcpy(&plane, bytes + 172, 2);
  std::memcpy(&pitch, bytes + 176, 8);
  EXPECT_EQ(direction, 1);
  EXPECT_EQ(plane, QMX_PLANE_ZX);
  EXPECT_EQ(pitch, -2.5);
}
