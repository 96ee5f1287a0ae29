/*
 * Checks how the settings are read from and written to a text file with one [Parameter] section,
 * and where that file lies by default. Most tests put a text in a temporary folder, read it into
 * Settings and compare, or write Settings and compare the file's text. Reading falls back to a
 * key's default for a missing or unusable value, so a default in the result can mean either.
 * Writing keeps what it does not know. The tests of the default location change the process's
 * environment and put it back afterwards.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "movanta/settings.h"

namespace {

namespace fs = std::filesystem;
using movanta::ReadParameterFile;
using movanta::Settings;
using movanta::WriteParameterFile;

class ParameterFile : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the six X's in place, so it needs a writable string; the finished name is
    // then read from the same string.
    std::string templ = (fs::temp_directory_path() / "parameter_test.XXXXXX").string();
    ASSERT_NE(::mkdtemp(templ.data()), nullptr);
    dir_ = templ;
    file_ = dir_ / "Parameter.txt";
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Binary mode keeps line ends as they are in the file. A file that cannot be opened gives an
  // empty text.
  std::string Contents() const {
    std::ifstream in(file_, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // caller reads the file.
  void Put(const std::string& text) const { std::ofstream(file_, std::ios::binary) << text; }

  fs::path dir_;
  fs::path file_;
};

// What the program writes on its first exit without a settings file.
constexpr const char* kFromScratch =
    "[Parameter]\n"
    "MaxSpeed=50000\n"
    "HighLimit(0)=100000\nHighLimit(1)=100000\nHighLimit(2)=100000\nHighLimit(3)=100000\n"
    "LowLimit(0)=-100000\nLowLimit(1)=-100000\nLowLimit(2)=-100000\nLowLimit(3)=-100000\n"
    "OverTravelUp(0)=0\nOverTravelUp(1)=0\nOverTravelUp(2)=0\nOverTravelUp(3)=0\n"
    "OverTravelDown(0)=0\nOverTravelDown(1)=0\nOverTravelDown(2)=0\nOverTravelDown(3)=0\n"
    "EncoderType(0)=0\nEncoderType(1)=0\nEncoderType(2)=0\nEncoderType(3)=0\n"
    "ABPhaseSwap(0)=0\nABPhaseSwap(1)=0\nABPhaseSwap(2)=0\nABPhaseSwap(3)=0\n"
    "PulseMode(0)=1\nPulseMode(1)=1\nPulseMode(2)=1\nPulseMode(3)=1\n"
    "CoordinateMode=0\nAccelerationCurve=0\nDecelerationCurve=0\nAccTime=200\nDecTime=200\n"
    "HomeType(0)=0\nHomeType(1)=0\nHomeType(2)=0\nHomeType(3)=0\n"
    "SensorMode(0)=0\nSensorMode(1)=0\nSensorMode(2)=0\nSensorMode(3)=0\n"
    "FindHome(0)=0\nFindHome(1)=0\nFindHome(2)=0\nFindHome(3)=0\n"
    "LeftHome(0)=0\nLeftHome(1)=0\nLeftHome(2)=0\nLeftHome(3)=0\n"
    "PulseWidth(0)=0\nPulseWidth(1)=0\nPulseWidth(2)=0\nPulseWidth(3)=0\n"
    "CheckOTX=0\nCheckOTY=0\nCheckOTZ=0\nCheckOTU=0\nCheckLimitSwitchMode=0\n";

TEST_F(ParameterFile, MissingFileGivesTheDefaultsWhichAFreshWriteListsInTableOrder) {
  EXPECT_EQ(ReadParameterFile(file_), Settings{});
  // Twelve settings have four entries each, which makes 48 keys, and eleven have a single one: 59
  // in all. A new setting changes this count and the text above.
  EXPECT_EQ(movanta::ParameterKeys().size(), 59u);
  // The result converts to true on failure, so ASSERT_FALSE here means that the file was written.
  ASSERT_FALSE(WriteParameterFile(Settings{}, file_));
  EXPECT_EQ(Contents(), kFromScratch);
  EXPECT_EQ(ReadParameterFile(file_), Settings{});
}

TEST_F(ParameterFile, FileWithoutTheSectionGivesTheDefaults) {
  Put("[Other]\nMaxSpeed=1\nAccTime=5\n");
  EXPECT_EQ(ReadParameterFile(file_), Settings{});
}

TEST_F(ParameterFile, EveryKeyRoundTripsWithAValueOfItsOwn) {
  Settings s;
  s.MaxSpeed = 123456.789;
  // The values vary with the index, so that mixed-up entries or settings show: OverTravelUp gets
  // 2, 1, 0, 2 and OverTravelDown 0, 1, 2, 0. They must also stay within the accepted ranges, or
  // reading would replace them with defaults and the comparison would fail.
  for (int i = 0; i < 4; ++i) {
    s.HighLimit[i] = 12345678.0 + i;  // eight digits, kept whole
    // Gives -99999.125 down to -99999.5. Eighths are exact in binary, so the comparison after the
    // round trip can be exact too.
    s.LowLimit[i] = -0.125 * (i + 1) - 99999;
    s.OverTravelUp[i] = static_cast<std::int16_t>(2 - i % 3);
    s.OverTravelDown[i] = static_cast<std::int16_t>(i % 3);
    s.EncoderType[i] = static_cast<std::int16_t>((i + 1) % 3);
    s.ABPhaseSwap[i] = static_cast<std::int16_t>(i % 2);
    s.PulseMode[i] = static_cast<std::int16_t>(i % 3);
    s.HomeType[i] = static_cast<std::int16_t>((i + 2) % 3);
    s.SensorMode[i] = static_cast<std::int16_t>((i + 1) % 2);
    s.FindHome[i] = static_cast<std::int16_t>(i / 2);
    s.LeftHome[i] = static_cast<std::int16_t>(1 - i / 2);
    s.PulseWidth[i] = std::array<std::int16_t, 4>{12, 40, 80, 120}[i];
  }
  s.CoordinateMode = 1;
  s.AccelerationCurve = 1;
  s.DecelerationCurve = 1;
  s.AccTime = 1500;
  s.DecTime = 99999;  // beyond an i16
  s.CheckOTX = 1;
  s.CheckOTY = 0;
  s.CheckOTZ = 1;
  s.CheckOTU = 1;
  s.CheckLimitSwitchMode = 1;
  ASSERT_FALSE(WriteParameterFile(s, file_));
  EXPECT_EQ(ReadParameterFile(file_), s);
  // A second write replaces every key in place: the file does not grow.
  const auto first = Contents();
  ASSERT_FALSE(WriteParameterFile(s, file_));
  EXPECT_EQ(Contents(), first);
}

TEST_F(ParameterFile, StoredTextsAsTheProgramReadsThem) {
  const struct {
    const char* line;
    // Exactly one of the three member pointers is set in each row, because the settings differ in
    // type and one pointer type cannot reach them all.
    double Settings::*real;
    std::int16_t Settings::*i16;
    std::int32_t Settings::*i32;
    double expected;
  } cases[] = {
      {"maxspeed=70000", &Settings::MaxSpeed, nullptr, nullptr, 70000},  // key case ignored
      {"MaxSpeed=abc", &Settings::MaxSpeed, nullptr, nullptr, 50000},    // not a number: default
      {"MaxSpeed=", &Settings::MaxSpeed, nullptr, nullptr, 50000},
      {"MaxSpeed=1e400", &Settings::MaxSpeed, nullptr, nullptr, 50000},
      {"MaxSpeed=12.5", &Settings::MaxSpeed, nullptr, nullptr, 12.5},
      {"CoordinateMode=1", nullptr, &Settings::CoordinateMode, nullptr, 1},
      {"CoordinateMode=40000", nullptr, &Settings::CoordinateMode, nullptr, 0},  // beyond i16: default
      {"AccTime=40000", nullptr, nullptr, &Settings::AccTime, 40000},
      {"AccTime=99.5", nullptr, nullptr, &Settings::AccTime, 100},
      {"DecTime=2x", nullptr, nullptr, &Settings::DecTime, 200},
      {"CheckOTX=1", nullptr, nullptr, &Settings::CheckOTX, 1},
      {"CheckLimitSwitchMode=2", nullptr, nullptr, &Settings::CheckLimitSwitchMode, 2},
      // White space after the value, as an editor elsewhere may leave it.
      {"MaxSpeed=70000\r\r", &Settings::MaxSpeed, nullptr, nullptr, 70000},
      {"AccTime=300 \r", nullptr, nullptr, &Settings::AccTime, 300},
      {"CoordinateMode=1\t\v", nullptr, &Settings::CoordinateMode, nullptr, 1},
  };
  // Each file holds just the line under test. The same 40000 is too large for the 16-bit
  // CoordinateMode, which falls back to 0, but is taken for the 32-bit AccTime.
  for (const auto& c : cases) {
    Put(std::string("[Parameter]\n") + c.line + "\n");
    const auto s = ReadParameterFile(file_);
    // The first pointer that is set picks the field, and its value is widened to double so that
    // one comparison serves all three types.
    const double got = c.real ? s.*c.real : c.i16 ? s.*c.i16 : s.*c.i32;
    EXPECT_EQ(got, c.expected) << c.line;
  }
}

TEST_F(ParameterFile, PerAxisTextsReachTheirOwnAxis) {
  // The capitals show that the case of the section name is ignored. Entries are skipped on
  // purpose: a reader that counted lines instead of using the index in brackets would fill the
  // wrong ones.
  Put("[PARAMETER]\nHighLimit(2)=99999999\nPulseWidth(0)=24\nPulseWidth(1)=0\nPulseMode(3)=0\nLowLimit(1)=x\n");
  const auto s = ReadParameterFile(file_);
  EXPECT_EQ(s.HighLimit, (std::array<double, 4>{100000, 100000, 99999999, 100000}));  // read whole
  EXPECT_EQ(s.PulseWidth, (std::array<std::int16_t, 4>{24, 0, 0, 0}));
  EXPECT_EQ(s.PulseMode, (std::array<std::int16_t, 4>{1, 1, 1, 0}));
  EXPECT_EQ(s.LowLimit[1], -100000);
}

// A number the window would not let an operator enter gives the key's
// default and is named; the edges themselves are taken.
TEST_F(ParameterFile, ValuesBeyondWhatTheWindowTakesGiveTheDefaultAndAreNamed) {
  // Several rows sit on either side of an edge: MaxSpeed takes 9999999 and refuses 10000000, and
  // AccTime takes 0 and 99999 but refuses -5.
  const struct {
    const char* line;
    const char* key;  // named as out of range, or null
  } cases[] = {
      {"DecTime=99999999", "DecTime"}, {"AccTime=-5", "AccTime"},       {"AccTime=99999", nullptr},
      {"AccTime=0", nullptr},          {"MaxSpeed=10000000", "MaxSpeed"}, {"MaxSpeed=9999999", nullptr},
      {"HighLimit(1)=-1", "HighLimit(1)"}, {"LowLimit(3)=-100000000", "LowLimit(3)"},
      {"HomeType(0)=3", "HomeType(0)"}, {"SensorMode(2)=2", "SensorMode(2)"}, {"CoordinateMode=-1", "CoordinateMode"},
      {"OverTravelUp(0)=2", nullptr},  {"PulseWidth(0)=7", nullptr},     {"CheckLimitSwitchMode=2", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    Put(std::string("[Parameter]\n") + c.line + "\n");
    std::vector<std::string> named;
    const Settings s = ReadParameterFile(file_, &named);
    if (c.key == nullptr) {
      EXPECT_TRUE(named.empty());
      // An accepted value must differ from its default, or this could not tell it from a refused
      // one. Keep that in mind when adding rows.
      EXPECT_NE(s, Settings{});
    } else {
      // The refused key must be the only one named, and nothing else in the settings may have
      // changed.
      EXPECT_EQ(named, std::vector<std::string>{c.key});
      EXPECT_EQ(s, Settings{});
    }
  }
}

TEST_F(ParameterFile, LimitCheckModeTwoIsWrittenBackAsTwo) {
  Put("[Parameter]\nCheckLimitSwitchMode=2\n");
  ASSERT_FALSE(WriteParameterFile(ReadParameterFile(file_), file_));
  // The leading line break ties the match to the start of a line, so a longer key with the same
  // ending would not count.
  EXPECT_NE(Contents().find("\nCheckLimitSwitchMode=2\n"), std::string::npos) << Contents();
}

TEST_F(ParameterFile, WriteKeepsForeignLinesAndAppendsMissingKeysAtTheEndOfTheSection) {
  // The file mixes a comment, an unknown key, a known key in lower case and a second section, so
  // each kind of line has to survive the write.
  Put("; kept\n[Parameter]\nAccTime=100\nOperator=anna\nmaxspeed=1\n\n[Window]\nLeft=10\n");
  Settings s;
  s.AccTime = 300;
  s.MaxSpeed = 2;
  ASSERT_FALSE(WriteParameterFile(s, file_));
  // Known keys are replaced where they stand and keep their spelling, so maxspeed stays in lower
  // case.
  std::string expected = "; kept\n[Parameter]\nAccTime=300\nOperator=anna\nmaxspeed=2\n";
  std::string scratch = kFromScratch;
  // The two keys already in the file are taken out of the full list. The other 57, all at their
  // defaults, must follow in table order, ahead of the blank line that ends the section.
  for (const char* replaced : {"MaxSpeed=50000\n", "AccTime=200\n"}) scratch.erase(scratch.find(replaced), std::string(replaced).size());
  expected += scratch.substr(std::string("[Parameter]\n").size());
  expected += "\n[Window]\nLeft=10\n";
  EXPECT_EQ(Contents(), expected);
}

TEST_F(ParameterFile, FailedWriteIsReportedAndLeavesTheFileAlone) {
  Put("[Parameter]\nMaxSpeed=1\n");
  // The folder cannot be made: a file stands where it should be.
  const auto blocked = file_ / "movanta" / "Parameter.txt";
  EXPECT_TRUE(WriteParameterFile(Settings{}, blocked));
  // The file cannot be replaced: a folder stands where it should be.
  const auto folder = dir_ / "folder.txt";
  fs::create_directory(folder);
  EXPECT_TRUE(WriteParameterFile(Settings{}, folder));
  EXPECT_TRUE(fs::is_directory(folder));
  // The first attempt used this file as if it were a folder, so its text must have come through
  // unharmed.
  EXPECT_EQ(Contents(), "[Parameter]\nMaxSpeed=1\n");
}

TEST_F(ParameterFile, FirstWriteCreatesTheProgramsFolder) {
  // Neither of the two folders above the file exists yet, so the write has to create both levels.
  const auto nested = dir_ / "config" / "movanta" / "Parameter.txt";
  ASSERT_FALSE(WriteParameterFile(Settings{}, nested));
  EXPECT_EQ(ReadParameterFile(nested), Settings{});
}

// The environment belongs to the whole process, so both variables are saved before each test and
// restored after it; otherwise later tests would see the values set here.
class DefaultLocation : public testing::Test {
 protected:
  void SetUp() override {
    for (auto& [name, saved] : saved_) {
      // The text is copied because a later setenv may invalidate the pointer from getenv. A
      // variable that was not set stays an empty optional, which TearDown turns back into unset.
      if (const char* v = std::getenv(name)) saved = v;
    }
  }
  void TearDown() override {
    for (auto& [name, saved] : saved_) {
      if (saved) ::setenv(name, saved->c_str(), 1);
      else ::unsetenv(name);
    }
  }
  // Null removes the variable, while "" sets it to an empty text. The table needs both, since they
  // are different states that must lead to the same folder.
  static void Set(const char* name, const char* value) {
    if (value) ::setenv(name, value, 1);
    else ::unsetenv(name);
  }
  std::pair<const char*, std::optional<std::string>> saved_[2] = {{"XDG_CONFIG_HOME", {}}, {"HOME", {}}};
};

TEST_F(DefaultLocation, FollowsTheUsersConfigurationFolder) {
  const struct {
    const char* xdg;
    const char* home;
    const char* expected;
  } cases[] = {
      {"/cfg", "/home/op", "/cfg/movanta/Parameter.txt"},
      {nullptr, "/home/op", "/home/op/.config/movanta/Parameter.txt"},
      {"", "/home/op", "/home/op/.config/movanta/Parameter.txt"},
      {"relative/cfg", "/home/op", "/home/op/.config/movanta/Parameter.txt"},  // must be absolute
  };
  for (const auto& c : cases) {
    // Both variables are set anew for every row, so nothing is left over from the row before. An
    // unset, empty or relative XDG_CONFIG_HOME falls back to .config under HOME.
    Set("XDG_CONFIG_HOME", c.xdg);
    Set("HOME", c.home);
    EXPECT_EQ(movanta::DefaultParameterFile(), fs::path(c.expected)) << (c.xdg ? c.xdg : "(unset)");
  }
}

}  // namespace
