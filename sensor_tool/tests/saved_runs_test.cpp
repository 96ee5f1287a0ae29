// What Save writes and Load File sends: only a run that went to its end is
// saved, a table cut short is never sent to the drive, and a save target
// that is no regular file is left as it is.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include "halvesto/output_files.h"
#include "run_fixture.h"

namespace halvesto {
namespace {

using platform::ui::Message;
using platform::ui::MessageIcon;
using testing::ToolOnLockstep;

class SavedRuns : public ToolOnLockstep {
 protected:
  SavedRuns() { tool->Load(); }

  // The drive's late answers go out; the line is back and takes writes.
  void Settle() {
    sim.Port().PeerBack();
    sim.Port().FailWrites("");
    sim.Engine().Faults().mute = false;
    auto settle = sim.MakeTickSource(100);
    settle->Start();
    ASSERT_TRUE(PumpUntil([&] { return !sim.Engine().NextDeadline(); }));
    settle->Stop();
    sim.Engine().Parameters().Write("FA", {"250", "3"});
  }
  std::size_t Entries() const {
    return static_cast<std::size_t>(
        std::distance(std::filesystem::directory_iterator(Folder()), std::filesystem::directory_iterator()));
  }
};

// However the run stopped early, Save says so and writes nothing, not even
// the raw data; a whole run after it is saved as always.
TEST_F(SavedRuns, ARunThatStoppedEarlyIsNotSaved) {
  const struct {
    const char* how;
    std::function<bool(ToolOnLockstep&)> reached;
    std::function<void(ToolOnLockstep&)> strike;
    int points_read;
  } cases[] = {
      {"the line lost after the first point",
       [](ToolOnLockstep& t) { return t.tool->Tables().PointsRead() == 1; },
       [](ToolOnLockstep& t) { t.sim.Port().HangUp(); }, 1},
      {"Stop on the way back",
       [](ToolOnLockstep& t) { return t.tool->Tables().PointsRead() == 4; },
       [](ToolOnLockstep& t) { t.tool->StopClicked(); }, 4},
      {"no reply in the first point",
       [](ToolOnLockstep& t) { return t.LastCommand() == "nn4" && t.tool->Run().AwaitingReply(); },
       [](ToolOnLockstep& t) { t.sim.Engine().Faults().mute = true; }, 0},
  };
  sim.Engine().Faults().reply_delay_ms = 300;  // a reply wait long enough to strike in
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    Start("100", "200", "50", "2");
    ASSERT_TRUE(PumpUntil([&] { return c.reached(*this); }));
    c.strike(*this);
    ASSERT_TRUE(RunToEnd());
    Settle();
    EXPECT_EQ(tool->Tables().PointsRead(), c.points_read);
    const std::size_t boxes = messages.Shown().size();
    const std::size_t dialogs = files.Dialogs().size();
    tool->SaveClicked();
    ASSERT_EQ(messages.Shown().size(), boxes + 1);
    EXPECT_EQ(messages.Shown().back(),
              (Message{"The last collection stopped before its end (" + std::to_string(c.points_read) +
                           " of 6 points read): an incomplete run is not saved. Start the collection again to "
                           "save its readings.",
                       "SaveData", MessageIcon::Exclamation}));
    EXPECT_EQ(files.Dialogs().size(), dialogs);
    EXPECT_EQ(Entries(), 0u);
  }

  Start("100", "200", "50", "2");
  ASSERT_TRUE(RunToEnd());
  const std::size_t boxes = messages.Shown().size();
  files.Script(Folder() / "hall.txt");
  tool->SaveClicked();
  EXPECT_EQ(messages.Shown().size(), boxes);
  EXPECT_EQ(ReadFile(Folder() / "hall.txt"), CompensationFileText(tool->Tables(), Axis::kX));
  EXPECT_EQ(ReadFile(Folder() / "hall.txt").rfind("TOA 3 \r\n", 0), 0u);
}

// A file whose table holds fewer values than its tag line declares is not
// sent at all: the drive would get the header, then the next header as a value.
TEST_F(SavedRuns, LoadFileSendsNothingOfATableCutShort) {
  const std::filesystem::path file = Folder() / "cut.txt";
  // As Save wrote it after a run that lost its line at the first point.
  std::ofstream(file, std::ios::binary) << "TOA 3 \r\n12\r\n\r\n\r\n\r\r\nTAA 3 \r\n40\r\n\r\n\r\n\r\r\n";
  files.Script(file);
  tool->LoadFileClicked();
  EXPECT_FALSE(tool->Sending());
  EXPECT_FALSE(tool->TransmittingWindowShown());
  ASSERT_EQ(messages.Shown().size(), 1u);
  EXPECT_EQ(messages.Shown()[0], (Message{"Could not send " + file.string() +
                                              ": line 1: TOA declares 3 values but holds 1. Nothing of it was sent.",
                                          "Load File", MessageIcon::Exclamation}));
  auto settle = sim.MakeTickSource(100);
  settle->Start();
  ASSERT_TRUE(PumpUntil([&] { return !sim.Engine().NextDeadline(); }));
  settle->Stop();
  EXPECT_TRUE(sim.Port().Written().empty());
  EXPECT_TRUE(tool->Buttons().load_enabled && tool->Buttons().start_enabled);
}

// Save after the dialog's "replace?" question: a FIFO, a device node (behind
// a link) or a folder at the chosen name is refused with the reason and left
// as it was; the raw data file is still written.
TEST_F(SavedRuns, SaveOverWhatIsNoRegularFileIsRefusedAndLeavesIt) {
  Start("100", "200", "50", "1");
  ASSERT_TRUE(RunToEnd());
  const std::filesystem::path fifo = Folder() / "fifo.txt";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::filesystem::path to_device = Folder() / "node.txt";
  const std::filesystem::path device = Folder() / "null";
  // A node of the test's own: a save that failed to refuse it never replaces
  // the system's; a FIFO stands in where nodes cannot be made.
  if (::mknod(device.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) != 0) {
    ASSERT_EQ(::mkfifo(device.c_str(), 0600), 0);
  }
  std::filesystem::create_symlink(device, to_device);
  const std::filesystem::path folder = Folder() / "folder.txt";
  std::filesystem::create_directory(folder);
  for (const auto& target : {fifo, to_device, folder}) {
    SCOPED_TRACE(target);
    const auto type = std::filesystem::symlink_status(target).type();
    const std::size_t boxes = messages.Shown().size();
    std::filesystem::remove(Folder() / "Raw_Data_X.txt");
    files.Script(target);
    tool->SaveClicked();
    ASSERT_EQ(messages.Shown().size(), boxes + 1);
    EXPECT_EQ(messages.Shown().back(), (Message{"Could not write " + target.string() + ": is not a regular file",
                                                "SaveData", MessageIcon::Exclamation}));
    EXPECT_EQ(std::filesystem::symlink_status(target).type(), type);
    EXPECT_EQ(ReadFile(Folder() / "Raw_Data_X.txt"), RawDataFileText(tool->Tables()));
  }
  EXPECT_TRUE(std::filesystem::is_fifo(fifo));
  EXPECT_TRUE(std::filesystem::is_empty(folder));
  EXPECT_EQ(Entries(), 5u);  // no temporary file left beside them
}

}  // namespace
}  // namespace halvesto
