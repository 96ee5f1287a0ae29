// The INI configuration of the bus.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "marvek_sim/config_file.h"

namespace marvek_sim {
namespace {

// Feeds INI text to ParseConfig and checks the BusConfig it fills, or the message it leaves when
// it refuses the text. The return value tells the two outcomes apart, and both config and error
// are filled through references. The tests go from a full text with two cards, through the number
// of cards a text yields, to the exact wording of refusals. The last one goes through
// LoadConfigFile, which reads the text from disk and puts the path before the parser's message.
TEST(ConfigFile, ReadsEverySetting) {
  const char* text = R"(# two cards
[bus]
time = lockstep
speed = 0.5
driver_version = 650
interrupt_timeout_ms = 2000
timer_tick_ns = 1000
trace = 64

[card 0]
model = 6000
bridge = io
chip = memory
estop = no

[card 0 axis all]
response = lag
lag_ms = 2.5
limit_plus = 5000   ; applies to every axis
[card 0 axis 2]
limit_plus = 7000
limit_plus_contact = nc
limit_minus = -40
limit_minus_contact = normally-closed
home_low = 10
home_high = 20
home_contact = nc
servo_required = yes
start = -3
index_period = 100
index_offset = 7
encoder_ratio = 3/2
encoder_sign = -1
loop_velocity = 0.25

[card 1]
chip = io
)";
  BusConfig config;
  std::string error;
  ASSERT_TRUE(ParseConfig(text, config, error)) << error;
  EXPECT_EQ(config.time_mode, TimeMode::Lockstep);
  EXPECT_EQ(config.speed, 0.5);
  EXPECT_EQ(config.driver_version, 650u);
  EXPECT_EQ(config.interrupt_timeout_ms, 2000u);
  EXPECT_EQ(config.timer_tick_ns, 1000u);
  EXPECT_EQ(config.trace_capacity, 64u);
  // The text has no cards key, so the sections for card 0 and card 1 alone make two.
  ASSERT_EQ(config.cards.size(), 2u);
  const CardConfig& card = config.cards[0];
  EXPECT_EQ(card.model, CardModel::SixAxis);
  EXPECT_EQ(card.bridge_space, Mapping::Io);
  EXPECT_EQ(card.chip_space, Mapping::Memory);
  // The value no means normally open here, the counterpart of nc; it is not a yes-or-no setting
  // like servo_required.
  EXPECT_EQ(card.estop_contact, Contact::NormallyOpen);
  // Axis 5 has no section of its own, so these values can only come from [card 0 axis all]. The
  // 5000 also shows that a comment after the semicolon is cut off before the number is read.
  EXPECT_EQ(card.axes[5].response, Response::Lag);
  EXPECT_EQ(card.axes[5].limit_plus, 5000);
  const AxisConfig& axis = card.axes[2];
  EXPECT_EQ(axis.limit_plus, 7000) << "later lines win";
  EXPECT_EQ(axis.limit_plus_contact, Contact::NormallyClosed);
  EXPECT_EQ(axis.limit_minus, -40);
  EXPECT_EQ(axis.limit_minus_contact, Contact::NormallyClosed);
  EXPECT_EQ(axis.home_low, 10);
  EXPECT_EQ(axis.home_high, 20);
  EXPECT_EQ(axis.home_contact, Contact::NormallyClosed);
  EXPECT_TRUE(axis.moves_only_with_servo);
  EXPECT_EQ(axis.start_position, -3);
  EXPECT_EQ(axis.index_period, 100);
  EXPECT_EQ(axis.index_offset, 7);
  EXPECT_EQ(axis.encoder_numerator, 3);
  EXPECT_EQ(axis.encoder_denominator, 2);
  EXPECT_EQ(axis.encoder_sign, -1);
  EXPECT_EQ(axis.loop_velocity_per_code, 0.25);
  // The lag was set for all axes and is not repeated for axis 2, so a later section replaces just
  // the keys it names.
  EXPECT_EQ(axis.lag_ms, 2.5);
  EXPECT_EQ(config.cards[1].chip_space, Mapping::Io);
  // Card 1 names no model, so this is the default; card 0's 6000 does not carry over.
  EXPECT_EQ(config.cards[1].model, CardModel::FourAxis);
}

// Without a cards key the number follows the highest index named, so [card 2] alone gives three
// cards, 0 to 2. Empty text still gives one card, while an explicit cards = 0 gives none.
TEST(ConfigFile, CardCount) {
  const struct {
    const char* text;
    std::size_t cards;
  } cases[] = {{"", 1}, {"[bus]\ncards = 0\n", 0}, {"[bus]\ncards = 3\n", 3}, {"[card 2]\n", 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    BusConfig config;
    std::string error;
    ASSERT_TRUE(ParseConfig(c.text, config, error)) << error;
    EXPECT_EQ(config.cards.size(), c.cards);
  }
}

// Line numbers start at 1 and name the faulty line, not the section head above it. Some numeric
// refusals add the permitted range, as for speed = 0. The last case has no line number: cards = 1
// leaves room for index 0 alone, and the clash is between two settings.
TEST(ConfigFile, FaultsNameTheirLine) {
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"[bus]\n[wheel]\n", "line 2: unknown section [wheel]"},
      {"[card 16]\n", "line 1: unknown section [card 16]"},
      {"[card 0 axis 6]\n", "line 1: unknown section [card 0 axis 6]"},
      {"[bus]\ncolour = red\n", "line 2: unknown key colour"},
      {"time = lockstep\n", "line 1: key outside a section"},
      {"[bus]\ntime = fast\n", "line 2: bad value for time: fast"},
      {"[bus]\ntimer_tick_ns = 150\n", "line 2: bad value for timer_tick_ns: 150"},
      {"[card 0 axis 1]\nencoder_ratio = 0/3\n", "line 2: bad value for encoder_ratio: 0/3"},
      {"[card 0 axis 1]\nencoder_sign = 2\n", "line 2: bad value for encoder_sign: 2"},
      {"[card 0 axis 1]\nlimit_plus = 12abc\n", "line 2: bad value for limit_plus: 12abc"},
      // Lengths and numbers that would overflow the stage or poison its arithmetic.
      {"[card 0 axis 1]\nstart = 2000000000000\n", "line 2: bad value for start: 2000000000000"},
      {"[card 0 axis 1]\nindex_offset = -9223372036854775807\n",
       "line 2: bad value for index_offset: -9223372036854775807"},
      {"[card 0 axis 1]\nloop_velocity = nan\n", "line 2: bad value for loop_velocity: nan"},
      {"[bus]\nspeed = inf\n", "line 2: bad value for speed: inf"},
      {"[card 0 axis 1]\nloop_velocity = 444444444\n",
       "line 2: bad value for loop_velocity: 444444444 (from -1024 to 1024 pulses per cycle per D/A code)"},
      {"[card 0 axis all]\nloop_velocity = -1e300\n",
       "line 2: bad value for loop_velocity: -1e300 (from -1024 to 1024 pulses per cycle per D/A code)"},
      {"[bus]\nspeed = 1e-300\n", "line 2: bad value for speed: 1e-300 (from 0.001 to 1000)"},
      {"[bus]\nspeed = 0\n", "line 2: bad value for speed: 0 (from 0.001 to 1000)"},
      {"[card 0]\nmodel\n", "line 2: expected key = value"},
      {"[bus]\ncards = 1\n[card 1]\n", "card 1 lies beyond cards = 1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    BusConfig config;
    std::string error;
    EXPECT_FALSE(ParseConfig(c.text, config, error));
    EXPECT_EQ(error, c.error);
  }
}

TEST(ConfigFile, LoadsAFileAndNamesItInErrors) {
  const std::string path = ::testing::TempDir() + "marvek_sim_config_test.ini";
  {
    // The inner block closes the stream, which writes out its buffer before LoadConfigFile opens
    // the file.
    std::ofstream out(path);
    out << "[bus]\ntime = lockstep\n[card 0]\nmodel = 9000\n";
  }
  BusConfig config;
  std::string error;
  EXPECT_FALSE(LoadConfigFile(path, config, error));
  EXPECT_EQ(error, path + ": line 4: bad value for model: 9000");
  {
    // Opening the stream again empties the file first, so the bad model line is gone.
    std::ofstream out(path);
    out << "[bus]\ntime = lockstep\n";
  }
  EXPECT_TRUE(LoadConfigFile(path, config, error)) << error;
  EXPECT_EQ(config.time_mode, TimeMode::Lockstep);
  std::remove(path.c_str());
  // With the file removed there is no line to name, so the message holds the path alone.
  EXPECT_FALSE(LoadConfigFile(path, config, error));
  EXPECT_EQ(error, "cannot read " + path);
}

}  // namespace
}  // namespace marvek_sim
