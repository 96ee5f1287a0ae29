// Limit switch rules: inputs, stops, what may still be sent, poll interval.
#include <gtest/gtest.h>

#include "limit_rules.h"

namespace pelmor::test {
namespace {

constexpr std::uint8_t kInto = 1, kAny = 2;

TEST(LimitRules, SwitchBitsOfFourAndSixAxisCards) {
  EXPECT_EQ(DownSwitchBit(QMX_CARD_PCI_4, 0), 4);
  EXPECT_EQ(DownSwitchBit(QMX_CARD_ISA_4, 3), 7);
  EXPECT_EQ(DownSwitchBit(QMX_CARD_PCI_6, 0), 6);
  EXPECT_EQ(DownSwitchBit(QMX_CARD_ISA_6, 5), 11);
}

TEST(LimitRules, HitStates) {
  EXPECT_EQ(LimitHit(0, 1, 0, 0), 2);
  EXPECT_EQ(LimitHit(1, 0, 1, 1), 1);
  EXPECT_EQ(LimitHit(0, 1, 1, 1), 3);
  EXPECT_EQ(LimitHit(2, 1, 2, 1), 0) << "mode 2: switch not used";
}

TEST(LimitRules, StopsBySideAndDirection) {
  struct Case {
    std::uint8_t mode;
    int hit, moveDir;
    bool stops;
  };
  const Case cases[] = {
      {kInto, 2, 2, true},  {kInto, 2, 1, false}, {kInto, 2, 0, false}, {kInto, 1, 1, true},
      {kInto, 1, 2, false}, {kInto, 3, 2, false}, {kAny, 1, 0, true},   {kAny, 2, 1, true},
      {kAny, 3, 0, false},  {kAny, 0, 2, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(LimitStops(c.mode, c.hit, c.moveDir), c.stops) << int(c.mode) << " " << c.hit << " " << c.moveDir;
}

TEST(LimitRules, OnlySumsAwayFromTheSwitchAreSent) {
  struct Case {
    std::uint8_t mode;
    int hit;
    std::uint16_t direction;
    std::int32_t sum;
    bool sent;
  };
  const Case cases[] = {
      {kInto, 2, 0, -5, true}, {kInto, 2, 0, 5, false}, {kInto, 2, 1, 5, true},  {kInto, 2, 1, -5, false},
      {kInto, 1, 0, 5, true},  {kInto, 1, 0, -5, false}, {kInto, 1, 1, -5, true}, {kInto, 3, 0, 0, false},
      {kAny, 2, 0, -5, false}, {0, 2, 0, 5, true},       {kInto, 0, 0, 5, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MaySend(c.mode, c.hit, c.direction, c.sum), c.sent)
        << int(c.mode) << " hit " << c.hit << " dir " << c.direction << " sum " << c.sum;
}

TEST(LimitRules, PollIntervalFollowsThePeriod) {
  EXPECT_EQ(LimitPollInterval(1.0), 5);
  EXPECT_EQ(LimitPollInterval(2.5), 2);
  EXPECT_LE(LimitPollInterval(2.6), 1);
  EXPECT_LE(LimitPollInterval(4.9152), 1);
  EXPECT_EQ(LimitPollInterval(0.5), 10);
}

}  // namespace
}  // namespace pelmor::test
