/*
 * Tests the replacement of a file by new contents through a temporary file in the same folder.
 * Each test works in a fresh folder and compares the names in it before and after, so both a lost
 * file and a leftover temporary show. ReplaceFile does the whole job in one call; FileReplacement
 * splits it into construction, which creates the temporary, and Commit, which puts it in the
 * target's place. The split lets tests change the folder or start a second writer between the two
 * steps.
 */
#include "platform/replace_file.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <set>
#include <string>

#include "platform/chosen_file.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// Gives each test an empty folder and a known umask, and restores the umask afterwards because it
// belongs to the whole process.
class ReplaceFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The process id and test name keep test programs running at the same time out of each other's
    // folders.
    dir_ = fs::temp_directory_path() /
           ("replace_file_" + std::to_string(::getpid()) + "_" + info->test_suite_name() + "_" + info->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    // Fixed at 022 so that the expected modes do not depend on who runs the tests.
    old_umask_ = ::umask(022);
  }
  void TearDown() override {
    ::umask(old_umask_);
    fs::remove_all(dir_);
  }

  static void Write(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
  }
  // Reads to the end of the stream; a file that cannot be opened reads as empty text.
  static std::string Read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  static mode_t Mode(const fs::path& file) {
    struct stat st {};
    EXPECT_EQ(::stat(file.c_str(), &st), 0) << file;
    // Drops the file type bits and keeps the permission, set-id and sticky bits.
    return st.st_mode & 07777;
  }
  // Every name in the folder, so that a temporary file left behind shows.
  std::set<std::string> Names() const {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.insert(e.path().filename().string());
    return names;
  }

  fs::path dir_;
  mode_t old_umask_ = 0;
};

TEST_F(ReplaceFileTest, WritesNewAndReplacedFilesWithTheirPermissions) {
  struct Case {
    const char* name;
    const char* old_text;  // null: no file there before
    mode_t old_mode;
    std::optional<mode_t> new_file_mode;
    mode_t expected_mode;
  };
  // A new file without a mode gets 0666 less the umask 022, which is 0644. A mode asked for is
  // applied in full, so 0666 stays 0666, but a file already there keeps its own bits over it.
  const Case cases[] = {
      {"new file, umask applies", nullptr, 0, std::nullopt, 0644},
      {"new file, mode asked for", nullptr, 0, 0600, 0600},
      {"new file, mode asked for beyond the umask", nullptr, 0, 0666, 0666},
      {"replaced file keeps its bits", "old, longer than the new", 0604, std::nullopt, 0604},
      {"replaced file keeps its bits over a mode asked for", "old", 0640, 0666, 0640},
      {"replaced read-only file", "old", 0444, std::nullopt, 0444},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path target = dir_ / "data.txt";
    // Without this the file of the previous case would turn a "new file" case into a replacement.
    fs::remove(target);
    if (c.old_text) {
      Write(target, c.old_text);
      // Set explicitly, since the umask limits only the creation of a file, not a later change of
      // its mode.
      fs::permissions(target, static_cast<fs::perms>(c.old_mode));
    }
    ReplaceOptions options;
    options.new_file_mode = c.new_file_mode;
    // The explicit length carries the zero byte inside the text, where a plain C string would end;
    // the twelfth byte is the literal's own terminator.
    const ReplaceResult result = ReplaceFile(target, std::string("new\r\n\0bytes", 12), options);
    EXPECT_TRUE(result.ok()) << std::strerror(result.error);
    EXPECT_EQ(result.step, ReplaceStep::kDone);
    EXPECT_EQ(Read(target), std::string("new\r\n\0bytes", 12));
    EXPECT_EQ(Mode(target), c.expected_mode);
    EXPECT_EQ(Names(), std::set<std::string>{"data.txt"});
  }
}

TEST_F(ReplaceFileTest, FailuresLeaveTheTargetAndNoTemporaryFile) {
  // Failures that hold for root as well.
  struct Case {
    const char* name;
    std::function<fs::path(const fs::path&)> arrange;  // gives the target
    int error;
    ReplaceStep step;
  };
  const Case cases[] = {
      {"folder missing", [](const fs::path& d) { return d / "missing" / "out.txt"; }, ENOENT, ReplaceStep::kCreate},
      {"folder is a plain file",
       [](const fs::path& d) {
         Write(d / "plain", "keep");
         return d / "plain" / "out.txt";
       },
       ENOTDIR, ReplaceStep::kCreate},
      {"target is a folder",
       [](const fs::path& d) {
         fs::create_directory(d / "taken");
         Write(d / "taken" / "inside", "keep");
         return d / "taken";
       },
       EISDIR, ReplaceStep::kNotRegular},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from an empty folder, so what the last case arranged is still there after
    // the loop.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    const fs::path target = c.arrange(dir_);
    // Taken after arrange, so the names it made count as already present.
    const std::set<std::string> before = Names();
    const ReplaceResult result = ReplaceFile(target, "new");
    EXPECT_FALSE(result.ok());
    EXPECT_EQ(result.error, c.error) << std::strerror(result.error);
    EXPECT_EQ(result.step, c.step);
    EXPECT_EQ(Names(), before);
  }
  // Relies on the folder case being last in the table.
  EXPECT_EQ(Read(dir_ / "taken" / "inside"), "keep");
}

TEST_F(ReplaceFileTest, ALinkPlantedBesideTheTargetIsNeverWrittenThrough) {
  // Where a fixed "<target>.tmp" would be, and at the first names this
  // process would pick: it steps over them.
  const fs::path target = dir_ / "out.txt";
  Write(target, "old");
  Write(dir_ / "victim", "victim");
  fs::create_symlink(dir_ / "victim", dir_ / "out.txt.tmp");
  // Occupies fifty candidate names with links to the victim; opening one of them for writing would
  // overwrite the victim's text.
  for (int n = 0; n < 50; ++n) {
    const std::string name = ".out.txt." + std::to_string(::getpid()) + "-" + std::to_string(n) + ".tmp";
    fs::create_symlink(dir_ / "victim", dir_ / name);
  }
  // Counted with the links in place: an equal count at the end means the temporary is gone and no
  // planted link was used up.
  const std::size_t names = Names().size();

  ASSERT_TRUE(ReplaceFile(target, "new").ok());
  EXPECT_EQ(Read(target), "new");
  EXPECT_EQ(Read(dir_ / "victim"), "victim");
  EXPECT_TRUE(fs::is_symlink(dir_ / "out.txt.tmp"));
  EXPECT_EQ(Names().size(), names);
}

TEST_F(ReplaceFileTest, ALinkAsTargetIsReplacedOrWrittenThroughAsAsked) {
  const fs::path real = dir_ / "real.txt";
  const fs::path link = dir_ / "link.txt";
  Write(real, "old");
  fs::permissions(real, static_cast<fs::perms>(0600));
  fs::create_symlink("real.txt", link);  // relative, as links usually are

  // With through_link the file at the end of the link is replaced: the link survives and the real
  // file keeps its 0600.
  ReplaceOptions through;
  through.through_link = true;
  ASSERT_TRUE(ReplaceFile(link, "through", through).ok());
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(Read(real), "through");
  EXPECT_EQ(Mode(real), 0600u);
  EXPECT_EQ(Names(), (std::set<std::string>{"link.txt", "real.txt"}));

  // By default the name itself is replaced, so the link becomes a regular file and the file it
  // pointed to keeps its earlier text.
  ASSERT_TRUE(ReplaceFile(link, "over").ok());
  EXPECT_FALSE(fs::is_symlink(link));
  EXPECT_EQ(Read(link), "over");
  EXPECT_EQ(Read(real), "through");

  // A link to itself never resolves, so following it fails with ELOOP before anything is created.
  fs::create_symlink("loop", dir_ / "loop");
  const ReplaceResult loop = ReplaceFile(dir_ / "loop", "x", through);
  EXPECT_EQ(loop.error, ELOOP);
  EXPECT_EQ(loop.step, ReplaceStep::kCreate);
  EXPECT_TRUE(fs::is_symlink(dir_ / "loop"));
}

// A device node of the test's own with the null device's numbers: a save
// that failed to refuse it replaces this one, never the system's. Where
// nodes cannot be made, a FIFO stands in.
fs::path OwnDeviceNode(const fs::path& path) {
  // Making a device node usually takes privileges that a test run lacks.
  if (::mknod(path.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) != 0) {
    EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
  }
  return path;
}

// Only a regular file is replaced: whatever else is at the name (or at the
// end of a link there) stays as it was, by either way of treating links, and
// nothing is opened to find out (a FIFO without a reader would hold an open).
TEST_F(ReplaceFileTest, WhatIsNoRegularFileIsRefusedAndLeftAsItWas) {
  const fs::path fifo = dir_ / "fifo.txt";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const fs::path socket_file = dir_ / "socket.txt";
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(sock, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // Strictly less, because strcpy also writes the terminating zero into sun_path.
  ASSERT_LT(socket_file.string().size(), sizeof address.sun_path);
  std::strcpy(address.sun_path, socket_file.c_str());
  // Binding is what creates the socket file at this path.
  ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  fs::create_directory(dir_ / "folder");
  const fs::path device = OwnDeviceNode(dir_ / "null");
  const struct {
    const char* name;
    fs::path link_to;  // empty: the name itself is the thing
    fs::path target;
    int error;
  } cases[] = {
      {"FIFO", {}, fifo, EINVAL},
      {"socket", {}, socket_file, EINVAL},
      {"folder", {}, dir_ / "folder", EISDIR},
      {"link to a FIFO", fifo, dir_ / "to_fifo.txt", EINVAL},
      {"link to a device", device, dir_ / "to_null.txt", EINVAL},
      {"link to a /proc file", "/proc/self/status", dir_ / "Sysstate.ini", EINVAL},
      {"link to a folder", dir_ / "folder", dir_ / "to_folder", EISDIR},
  };
  // Done before the snapshot below, so the links belong to the names that must remain.
  for (const auto& c : cases)
    if (!c.link_to.empty()) fs::create_symlink(c.link_to, c.target);
  const std::set<std::string> before = Names();
  for (const auto& c : cases) {
    for (const bool through : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (through ? ", through the link" : ""));
      ReplaceOptions options;
      options.through_link = through;
      const ReplaceResult result = ReplaceFile(c.target, "new", options);
      EXPECT_FALSE(result.ok());
      EXPECT_EQ(result.step, ReplaceStep::kNotRegular);
      EXPECT_EQ(result.error, c.error) << std::strerror(result.error);
      // The error number tells a folder (EISDIR) from the rest (EINVAL), while reason() is the
      // same for both.
      EXPECT_EQ(result.reason(), ChosenFileRefusal::kNotRegular);
      EXPECT_EQ(result.reason().message(), "is not a regular file");
      // A link must still be a link, and a thing named directly must not have become one.
      EXPECT_EQ(fs::is_symlink(c.target), !c.link_to.empty());
    }
  }
  EXPECT_TRUE(fs::is_fifo(fifo));
  EXPECT_TRUE(fs::is_socket(socket_file));
  EXPECT_TRUE(fs::is_empty(dir_ / "folder"));
  EXPECT_EQ(Names(), before);
  ::close(sock);

  // A FIFO put in the place of the file between the two steps stays too.
  const fs::path swapped = dir_ / "swapped.txt";
  Write(swapped, "old");
  // The target is still a regular file here, so construction succeeds; Commit has to look at the
  // type again to notice the swap.
  FileReplacement replacement(swapped);
  ASSERT_EQ(replacement.CreateError(), 0);
  fs::remove(swapped);
  ASSERT_EQ(::mkfifo(swapped.c_str(), 0600), 0);
  const ReplaceResult late = replacement.Commit("new");
  EXPECT_EQ(late.step, ReplaceStep::kNotRegular);
  EXPECT_TRUE(fs::is_fifo(swapped));
  std::set<std::string> after = before;
  after.insert("swapped.txt");
  EXPECT_EQ(Names(), after);  // no temporary file left
}

TEST_F(ReplaceFileTest, TwoWritersOfOneFileAtOnceEachWriteWhole) {
  const fs::path target = dir_ / "shared.txt";
  Write(target, "old");
  // Both temporaries exist at once, so they need different names. Each Commit puts its whole text
  // in place, and the later one wins.
  FileReplacement first(target);
  FileReplacement second(target);
  ASSERT_EQ(first.CreateError(), 0);
  ASSERT_EQ(second.CreateError(), 0);
  ASSERT_TRUE(first.Commit("first writer").ok());
  EXPECT_EQ(Read(target), "first writer");
  ASSERT_TRUE(second.Commit("second").ok());
  EXPECT_EQ(Read(target), "second");
  EXPECT_EQ(Names(), std::set<std::string>{"shared.txt"});

  // A replacement commits once; a second try reports EBADF and leaves the target alone.
  const ReplaceResult again = second.Commit("again");
  EXPECT_EQ(again.error, EBADF);
  EXPECT_EQ(Read(target), "second");
}

TEST_F(ReplaceFileTest, AReplacementDroppedUncommittedLeavesNothing) {
  const fs::path target = dir_ / "kept.txt";
  Write(target, "old");
  {
    FileReplacement abandoned(target);
    ASSERT_EQ(abandoned.CreateError(), 0);
    // The target and the temporary file, which the destructor removes at the end of this block.
    EXPECT_EQ(Names().size(), 2u);
  }
  EXPECT_EQ(Names(), std::set<std::string>{"kept.txt"});
  EXPECT_EQ(Read(target), "old");

  // A failed construction is remembered: Commit returns the same error and step instead of trying
  // again.
  FileReplacement nowhere(dir_ / "missing" / "x");
  EXPECT_EQ(nowhere.CreateError(), ENOENT);
  const ReplaceResult result = nowhere.Commit("x");
  EXPECT_EQ(result.error, ENOENT);
  EXPECT_EQ(result.step, ReplaceStep::kCreate);
}

}  // namespace
}  // namespace platform
