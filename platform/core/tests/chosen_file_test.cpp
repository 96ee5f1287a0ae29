#include "platform/chosen_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>  // posix_openpt
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace platform {
namespace {

namespace fs = std::filesystem;

class ChosenFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::temp_directory_path() / ("chosen_file_" + std::to_string(::getpid()) + "_" + info->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path Write(const std::string& name, const std::string& bytes) const {
    const auto file = dir_ / name;
    std::ofstream(file, std::ios::binary) << bytes;
    return file;
  }

  fs::path dir_;
};

// Everything that is not plain data on disk is refused at once, before a
// byte is read: none of these may hold the caller or fill its memory.
TEST_F(ChosenFileTest, WhatIsNotAPlainFileIsRefusedAtOnceWithItsReason) {
  const auto fifo = dir_ / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  fs::create_symlink("/proc/self/status", dir_ / "status.lnk");
  struct Case {
    fs::path file;
    std::error_code expected;
  };
  const Case cases[] = {
      {fifo, ChosenFileRefusal::kNotRegular},  // no writer: a blocking open waits for one
      {"/dev/zero", ChosenFileRefusal::kNotRegular},  // never ends
      {"/dev/null", ChosenFileRefusal::kNotRegular},
      {dir_, ChosenFileRefusal::kNotRegular},
      {"/proc/self/status", ChosenFileRefusal::kKernelFile},  // "regular", size 0
      {"/sys/kernel/uevent_seqnum", ChosenFileRefusal::kKernelFile},
      {dir_ / "status.lnk", ChosenFileRefusal::kKernelFile},  // a link to one
      {dir_ / "missing.txt", std::error_code(ENOENT, std::generic_category())},
  };
  for (const auto& c : cases) {
    if (!fs::exists(c.file) && c.expected != std::errc::no_such_file_or_directory) continue;
    std::error_code error;
    EXPECT_EQ(ReadChosenFile(c.file, 1 << 20, error), "") << c.file;
    EXPECT_EQ(error, c.expected) << c.file << ": " << error.message();
    EXPECT_EQ(CheckChosenFile(c.file), c.expected) << c.file;
  }
  std::error_code error;
  EXPECT_EQ(ReadChosenFile(fifo, 16, error), "");
  EXPECT_EQ(DescribeChosenFileError(fifo, error), fifo.string() + ": is not a regular file");
  EXPECT_EQ(DescribeChosenFileError("/proc/self/status", CheckChosenFile("/proc/self/status")),
            "/proc/self/status: is a kernel file");
}

// A device's open can act on it (a serial line's control lines toggle, a
// tape rewinds): what is refused for its type is never opened. The opens
// are seen by an inotify watch on a FIFO and on a terminal device of the
// test's own.
TEST_F(ChosenFileTest, WhatIsRefusedForItsTypeIsNeverOpened) {
  const auto fifo = dir_ / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(::grantpt(master), 0);
  ASSERT_EQ(::unlockpt(master), 0);
  const fs::path terminal = ::ptsname(master);
  fs::create_symlink(terminal, dir_ / "terminal.cod");
  const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  for (const fs::path& device : {fifo, terminal})
    ASSERT_GE(::inotify_add_watch(watch, device.c_str(), IN_OPEN), 0) << device;
  for (const fs::path& chosen : {fifo, terminal, dir_ / "terminal.cod"}) {
    std::error_code error;
    EXPECT_EQ(ReadChosenFile(chosen, 16, error), "");
    EXPECT_EQ(error, ChosenFileRefusal::kNotRegular) << chosen;
    EXPECT_EQ(CheckChosenFile(chosen), ChosenFileRefusal::kNotRegular) << chosen;
    EXPECT_FALSE(ChosenFile::Open(chosen, error).is_open());
  }
  alignas(inotify_event) char events[4096];
  const auto n = ::read(watch, events, sizeof events);
  EXPECT_EQ(n, -1) << "opened " << (n > 0 ? reinterpret_cast<inotify_event*>(events)->wd : 0);
  EXPECT_EQ(errno, EAGAIN);
  ::close(watch);
  ::close(master);
}

TEST_F(ChosenFileTest, AFileIsReadWholeUpToTheCallersBound) {
  const std::string bytes(40000, 'x');
  const auto file = Write("image.cod", bytes);
  std::error_code error;
  EXPECT_EQ(ReadChosenFile(file, bytes.size(), error), bytes);
  EXPECT_FALSE(error);
  EXPECT_FALSE(CheckChosenFile(file));

  EXPECT_EQ(ReadChosenFile(file, bytes.size() - 1, error), "");
  EXPECT_EQ(error, ChosenFileRefusal::kTooLarge);
  EXPECT_EQ(error.message(), "is larger than the program reads");

  EXPECT_EQ(ReadChosenFile(Write("empty.txt", ""), 10, error), "");
  EXPECT_FALSE(error);
}

// A file another process holds under a write lease: a blocking open waits
// until the lease is given up (the system's lease-break time).
TEST_F(ChosenFileTest, ALeasedFileCannotBeReadNow) {
  const auto file = Write("held.txt", "held\n");
  const int held = ::open(file.c_str(), O_RDWR);
  ASSERT_GE(held, 0);
  // A broken lease is told by a signal whose default is to be ignored.
  if (::fcntl(held, F_SETSIG, SIGURG) != 0 || ::fcntl(held, F_SETLEASE, F_WRLCK) != 0) {
    ::close(held);
    GTEST_SKIP() << "this file system takes no leases";
  }
  std::error_code error;
  EXPECT_EQ(ReadChosenFile(file, 100, error), "");
  EXPECT_EQ(error, ChosenFileRefusal::kCannotReadNow);
  EXPECT_EQ(CheckChosenFile(file), ChosenFileRefusal::kCannotReadNow);
  ::close(held);
}

TEST_F(ChosenFileTest, AnOpenedFileReadsInPiecesAndTellsItsSize) {
  const auto file = Write("words.txt", "0123456789");
  std::error_code error;
  auto opened = ChosenFile::Open(file, error);
  ASSERT_TRUE(opened.is_open()) << error.message();
  EXPECT_EQ(opened.size(), 10u);
  char buffer[4];
  std::string read;
  while (const auto n = opened.Read(buffer, sizeof buffer, error)) read.append(buffer, n);
  EXPECT_FALSE(error);
  EXPECT_EQ(read, "0123456789");
  auto moved = std::move(opened);
  EXPECT_FALSE(opened.is_open());
  EXPECT_TRUE(moved.is_open());
  moved.Close();
  EXPECT_EQ(moved.Read(buffer, sizeof buffer, error), 0u);
  EXPECT_EQ(error, std::errc::bad_file_descriptor);
}

}  // namespace
}  // namespace platform
