/*
 * Runs the profile functions against real files in a temporary folder made afresh for each test.
 * Most tests put a file in place, go through ReadString or WriteString, and then compare the raw
 * bytes or the file type on disk. They cover the whole path from LoadProfile through Set to
 * SaveProfile, and where it must stop: at a load error, at a refused value, or at a save that
 * cannot be done.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/private_profile.h"

namespace {

namespace fs = std::filesystem;
using namespace platform::profile;

class ProfileFile : public testing::Test {
 protected:
  void SetUp() override {
    std::string templ = (fs::temp_directory_path() / "profile_test.XXXXXX").string();
    // mkdtemp replaces the X's in the buffer itself, so templ holds the real folder name
    // afterwards.
    ASSERT_NE(::mkdtemp(templ.data()), nullptr);
    dir_ = templ;
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Binary mode keeps line ends as they are on disk. A file that cannot be opened gives an empty
  // string, the same as an empty file.
  static std::string Contents(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // The stream is a temporary: it is flushed and closed at the end of the statement, so the text
  // is on disk before the test goes on.
  static void Put(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

  fs::path dir_;
};

TEST_F(ProfileFile, MissingFileReadsDefaultsAndFirstWriteCreatesFileAndSection) {
  const auto file = dir_ / "Parameter.txt";
  EXPECT_EQ(ReadString(file, "Parameter", "MaxSpeed", "50000"), "50000");
  EXPECT_FALSE(fs::exists(file));

  // An error_code converts to true when it holds an error, so ASSERT_FALSE here means that the
  // write succeeded.
  ASSERT_FALSE(WriteString(file, "Parameter", "MaxSpeed", "42000"));
  ASSERT_FALSE(WriteString(file, "Parameter", "AccTime", "150"));
  EXPECT_EQ(Contents(file), "[Parameter]\nMaxSpeed=42000\nAccTime=150\n");
  // Names in another case must still find the stored value; 50000 would mean that the lookup
  // failed.
  EXPECT_EQ(ReadString(file, "PARAMETER", "maxspeed", "50000"), "42000");
}

TEST_F(ProfileFile, WriteKeepsEveryOtherLineOfAnExistingFile) {
  const auto file = dir_ / "Parameter.txt";
  Put(file, "; edited by hand\r\n[Other]\r\nMaxSpeed=1\r\n\r\n[Parameter]\r\nMaxSpeed=10\r\nAccTime=200\r\n");
  ASSERT_FALSE(WriteString(file, "Parameter", "MaxSpeed", "20"));
  // DecTime is not in the file yet, so it goes after AccTime, and it ends in CR LF because the
  // first line of the file does. MaxSpeed=1 under [Other] must survive both writes.
  ASSERT_FALSE(WriteString(file, "Parameter", "DecTime", "300"));
  EXPECT_EQ(Contents(file),
            "; edited by hand\r\n[Other]\r\nMaxSpeed=1\r\n\r\n[Parameter]\r\nMaxSpeed=20\r\nAccTime=200\r\nDecTime=300\r\n");
}

TEST_F(ProfileFile, AFolderInPlaceOfTheFileReadsDefaultsAndRefusesTheWrite) {
  const auto file = dir_ / "Parameter.txt";
  fs::create_directory(file);
  EXPECT_EQ(ReadString(file, "Parameter", "MaxSpeed", "50000"), "50000");
  std::error_code error;
  EXPECT_FALSE(LoadProfile(file, error));
  EXPECT_TRUE(error);
  // WriteString returns the load error before it gets to SaveProfile, so the folder is not
  // touched.
  EXPECT_TRUE(WriteString(file, "Parameter", "MaxSpeed", "1"));
  EXPECT_TRUE(fs::is_directory(file));
}

// A FIFO nobody writes to holds a blocking open for good; /dev/zero never
// ends. Both read as defaults at once, and neither is written over.
TEST_F(ProfileFile, APathThatIsNoPlainFileIsRefusedWithoutWaiting) {
  const auto fifo = dir_ / "Parameter.txt";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (const fs::path& file : {fifo, fs::path("/dev/zero")}) {
    std::error_code error;
    EXPECT_FALSE(LoadProfile(file, error)) << file;
    EXPECT_EQ(error.message(), "is not a regular file") << file;
    EXPECT_EQ(ReadString(file, "Parameter", "MaxSpeed", "50000"), "50000") << file;
  }
  EXPECT_TRUE(WriteString(fifo, "Parameter", "MaxSpeed", "1"));
  EXPECT_TRUE(fs::is_fifo(fifo));
}

// The file read may be something else by the time it is saved (or the
// caller saves without reading): a name that holds no regular file is
// refused with the reason and stays as it was.
TEST_F(ProfileFile, SaveOverWhatIsNoRegularFileIsRefused) {
  ProfileText profile;
  ASSERT_FALSE(profile.Set("Parameter", "MaxSpeed", "1"));
  const auto fifo = dir_ / "fifo.txt";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const auto to_proc = dir_ / "to_proc.txt";
  fs::create_symlink("/proc/self/status", to_proc);
  const auto folder = dir_ / "folder.txt";
  fs::create_directory(folder);
  for (const fs::path& file : {fifo, to_proc, folder}) {
    // symlink_status does not follow links, so to_proc must still be a link after the refusal, not
    // a new regular file put in its place.
    const auto type = fs::symlink_status(file).type();
    const std::error_code error = SaveProfile(file, profile);
    EXPECT_EQ(error.message(), "is not a regular file") << file;
    EXPECT_EQ(fs::symlink_status(file).type(), type) << file;
  }
  EXPECT_TRUE(fs::is_empty(folder));
}

TEST_F(ProfileFile, WriteIntoAMissingFolderIsReported) {
  const auto file = dir_ / "absent" / "Parameter.txt";
  // LoadProfile takes the missing file for an empty profile and clears the error, so the error
  // seen here comes from SaveProfile.
  EXPECT_EQ(WriteString(file, "Parameter", "MaxSpeed", "1"), std::errc::no_such_file_or_directory);
  EXPECT_FALSE(fs::exists(file));
}

TEST_F(ProfileFile, RefusedValueLeavesTheFileAsItWas) {
  const auto file = dir_ / "Parameter.txt";
  Put(file, "[Parameter]\nMaxSpeed=10\n");
  // Written as it stands, this value would add a line that reads as a section header. Set refuses
  // the line break, and WriteString returns before anything is saved.
  EXPECT_EQ(WriteString(file, "Parameter", "MaxSpeed", "1\n[Injected]"), std::errc::invalid_argument);
  EXPECT_EQ(Contents(file), "[Parameter]\nMaxSpeed=10\n");
  EXPECT_EQ(fs::directory_iterator(dir_)->path(), file) << "no temporary file left behind";
}

TEST_F(ProfileFile, WriteGoesThroughASymbolicLinkAndKeepsTheFileMode) {
  const auto real = dir_ / "kept.txt";
  const auto link = dir_ / "Parameter.txt";
  Put(real, "[Parameter]\nMaxSpeed=10\n");
  // Mode 0640 differs from the 0644 that SaveProfile asks for on new files, so the last check can
  // tell a kept mode from the default one.
  fs::permissions(real, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  fs::create_symlink(real, link);
  ASSERT_FALSE(WriteString(link, "Parameter", "MaxSpeed", "20"));
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(Contents(real), "[Parameter]\nMaxSpeed=20\n");
  EXPECT_EQ(fs::status(real).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

}  // namespace
