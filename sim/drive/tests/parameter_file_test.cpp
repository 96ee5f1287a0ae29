/*
 * Checks the parameter file that a drive loads when it is constructed and writes back on the WE
 * command. The fixture gives each test its own temporary directory, and the tests write a file,
 * build an engine on it and query the loaded groups. Loading is all or nothing: a missing start
 * line or a bad value throws from the constructor.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine_talk.h"

namespace kerv_sim {
namespace {

using testing::EngineTalk;

DriveConfig FromFile(const std::string& path) {
  DriveConfig config;
  config.parameter_file = path;
  return config;
}

class ParameterFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name into this buffer, so it has to be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/kerv-params-XXXXXX";
    dir_ = mkdtemp(pattern);
    path = dir_ + "/drive.txt";
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  // Binary mode keeps the CR LF pairs as written. The temporary stream closes at the end of the
  // statement, so the file is complete before an engine opens it.
  void Write(const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
  std::string Read() {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::string dir_, path;
};

TEST_F(ParameterFile, TheHostsFileSetsTheInitialTable) {
  // A group in the file replaces the whole group: KX ends up with three values and GP with twelve.
  // The KX command, in contrast, keeps the values it does not mention.
  Write("KERV START\r\nsome version\r\nKX 1 2 3\r\nkf  7 8\r\nGP 1 2 3 4 5 6 7 8 9 10 11 12\r\n"
        "ABC 1\r\nKERV END\r\nKY 9\r\n");
  EngineTalk drive(FromFile(path));
  EXPECT_EQ(drive.Send("KX\r"), "KX 1 2 3\r\n>");
  EXPECT_EQ(drive.Send("KF\r"), "KF 7 8\r\n>");
  EXPECT_EQ(drive.Send("GP\r"), "GP 1 2 3 4 5 6 7 8 9 10 11 12\r\n>");
  EXPECT_EQ(drive.Send("KY\r"), "KY 10 2 0 0 0 0\r\n>") << "lines after the end are not read";
}

TEST_F(ParameterFile, AFileWithoutItsStartLineIsRefused) {
  // The blank after START is enough to make the start line wrong.
  Write("KERV START \r\nKX 1\r\n");
  EXPECT_THROW(DriveEngine(FromFile(path)), std::runtime_error);
  EXPECT_THROW(DriveEngine(FromFile(dir_ + "/missing.txt")), std::runtime_error);
}

// Values are numbers only, as the command path takes them; a file with any
// other word is refused whole, and the message names its line.
TEST_F(ParameterFile, AGroupLineWithAnythingButNumbersRefusesTheFile) {
  std::string many_values = "KX";
  // One value more than the 127 a group line may have.
  for (int i = 0; i < 128; ++i) many_values += " 1";
  const struct {
    // A std::string, because one case contains a NUL that a C string would end at.
    std::string line;
    const char* why;
  } cases[] = {
      {"KX 1>2 3", "line 3 (KX): value 1 is no number"},
      {"KX 1 2\r3", "line 3 (KX): value 2 is no number"},
      {std::string("KX 1 \0 3", 8), "line 3 (KX): value 2 is no number"},
      {"kx 1 0x10", "line 3 (KX): value 2 is no number"},
      {"KX 1e999", "line 3 (KX): value 1 is no number"},
      {many_values, "line 3 (KX): more than 127 values"},
  };
  for (const auto& c : cases) {
    Write("KERV START\r\nversion\r\n" + c.line + "\r\nKERV END\r\n");
    try {
      DriveEngine engine(FromFile(path));
      ADD_FAILURE() << "accepted " << ::testing::PrintToString(c.line);
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()), path + " " + c.why) << ::testing::PrintToString(c.line);
    }
  }
  // Unknown lines are still skipped, and a good file still loads.
  Write("KERV START\r\nversion 1>2\r\nXYZ a b\r\nKX -1.5e2 +3\r\nKERV END\r\n");
  EngineTalk drive(FromFile(path));
  EXPECT_EQ(drive.Send("KX\r"), "KX -1.5e2 +3\r\n>");
}

TEST_F(ParameterFile, WeStoresTheTableInTheHostsFormat) {
  Write("KERV START\r\n\r\nKERV END\r\n");
  {
    // This drive lives only inside the block, so the reload below can rely on nothing but the
    // file.
    EngineTalk drive(FromFile(path));
    drive.Send("KX 42\r");
    EXPECT_EQ(drive.Send("WE\r"), "WE\r\n>");
  }
  const std::string text = Read();
  // Searching backwards from position 0 can match only at the start, so this tests the beginning
  // of the text.
  EXPECT_EQ(text.rfind("KERV START\r\nKERV-2 main firmware 2.13\r\nSD 0 1 1 0 0\r\nST1 ", 0), 0u);
  EXPECT_NE(text.find("\r\nKX 42 2 0 0 0 0\r\n"), std::string::npos);
  EXPECT_TRUE(text.ends_with("\r\nPS 0 0\r\nFA 100 1\r\nKERV END\r\n\r\n")) << text;
  // Loading the stored text again shows that the drive accepts what it writes.
  EngineTalk reloaded(FromFile(path));
  EXPECT_EQ(reloaded.Send("KX\r"), "KX 42 2 0 0 0 0\r\n>");
}

}  // namespace
}  // namespace kerv_sim
