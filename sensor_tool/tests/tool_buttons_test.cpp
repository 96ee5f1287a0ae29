// The main form's buttons and terminal box outside a run: refused inputs, a
// closed port, Home, Stop, typed keys, Save before any run and Load File.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "halvesto/output_files.h"
#include "run_fixture.h"

namespace halvesto {
namespace {

using platform::ui::Message;
using platform::ui::MessageIcon;
using testing::ToolOnLockstep;

// The tests press the tool's buttons through the lockstep fixture and judge the outcome from
// outside: by the boxes in messages, the dialogs in files, the bytes written to the port and the
// command lines the drive logged. Load comes first because it opens the port, so a test that wants
// the port closed empties the list of existing ports before it. A dialog's answer is scripted
// before the click that asks for it. Boxes add up within a test, so later checks expect the
// earlier ones plus their own.
class ToolButtons : public ToolOnLockstep {};

TEST_F(ToolButtons, RefusedInputsShowParameterErrorAndSendNothing) {
  tool->Load();
  // Each row spoils the inputs in its own way: an empty start, a zero step, a zero count, a count
  // of 16384, a line feed inside a field and a negative start. The line feed matters because it
  // ends a command on this line, as Home's does, so "200\ngs" would reach the drive as two
  // commands.
  const struct {
    const char* x;
    const char* y;
    const char* step;
    const char* count;
  } cases[] = {{"", "0", "50", "3"},     {"100", "200", "0", "3"},      {"100", "200", "50", "0"},
               {"100", "200", "50", "16384"}, {"100", "200\ngs", "50", "3"}, {"-5", "0", "50", "3"}};
  for (const auto& c : cases) {
    Start(c.x, c.y, c.step, c.count);
    EXPECT_FALSE(tool->Run().Active()) << c.x << '|' << c.y << '|' << c.step << '|' << c.count;
  }
  // One box per row: a second box for the same refusal would break the count as much as a missing
  // one.
  ASSERT_EQ(messages.Shown().size(), std::size(cases));
  for (const Message& m : messages.Shown())
    EXPECT_EQ(m, (Message{"Parameter Error!", "ERROR", MessageIcon::Exclamation}));
  EXPECT_TRUE(sim.Port().Written().empty());
  EXPECT_EQ(tool->Buttons().start_caption, kStartCaption);
  EXPECT_FALSE(tool->CollectingWindowShown());
}

TEST_F(ToolButtons, APortThatDoesNotOpenIsReportedAndNothingIsSent) {
  sim.Port().SetExistingPorts({});
  tool->Load();
  ASSERT_EQ(messages.Shown().size(), 1u);
  // rfind from position 0 finds the text only at the very start, so this is a prefix test; the
  // reason that follows the prefix is left open.
  EXPECT_EQ(messages.Shown()[0].text.rfind("COM1 could not be opened: ", 0), 0u) << messages.Shown()[0].text;
  EXPECT_FALSE(sim.Port().IsOpen());

  // The inputs are good ones, so the closed port is the one ground for refusal. Start, Home and
  // Load File add a box each to the one from Load: 1 + 3 = 4.
  Start("100", "200", "50", "1");
  tool->HomeClicked();
  files.Script(Folder() / "any.txt");
  tool->LoadFileClicked();
  ASSERT_EQ(messages.Shown().size(), 4u);
  for (std::size_t i = 1; i < 4; ++i)
    EXPECT_EQ(messages.Shown()[i].text.rfind("COM1 is not open", 0), 0u) << messages.Shown()[i].text;
  // The scripted answer was never asked for: Load File looks at the port before it opens its
  // dialog.
  EXPECT_TRUE(files.Dialogs().empty());
  EXPECT_FALSE(tool->Run().Active());
  EXPECT_TRUE(sim.Port().Written().empty());
}

TEST_F(ToolButtons, HomeStopAndTypedKeysGoToTheDrive) {
  tool->Load();
  tool->HomeClicked();
  // TakeWritten empties the record as it reads it, so each of the checks below sees just the bytes
  // of the press before it.
  EXPECT_EQ(sim.Port().TakeWritten(), "GS\n");
  tool->StopClicked();  // also with no run
  EXPECT_EQ(sim.Port().TakeWritten(), "\r\n");
  // Typed keys go out as they are, one character at a time: Return sends a bare CR, while Stop
  // sends CR LF and Home a line feed.
  for (char c : std::string("ver\r")) tool->TerminalKey(c);
  EXPECT_EQ(sim.Port().TakeWritten(), "ver\r");
  // The box shows only what the drive sends back.
  ASSERT_TRUE(PumpUntil([&] { return tool->Terminal().Text.find("ver 2.13") != std::string::npos; }));
  // The text is cut at "ver" because Home and Stop may have left answers of the drive in front of
  // it.
  EXPECT_EQ(tool->Terminal().Text.substr(tool->Terminal().Text.find("ver")), "ver 2.13\r\n>");

  // With the port closed the keys edit the box itself: a, b and a backspace leave 'a' as the last
  // character, and no byte is written.
  sim.Port().Close();
  tool->TerminalKey('a');
  tool->TerminalKey('b');
  tool->TerminalKey('\b');
  EXPECT_EQ(tool->Terminal().Text.back(), 'a');
  EXPECT_TRUE(sim.Port().Written().empty());
}

TEST_F(ToolButtons, SaveBeforeAnyRunHasNothingToSave) {
  tool->Load();
  tool->SaveClicked();
  ASSERT_EQ(messages.Shown().size(), 1u);
  EXPECT_NE(messages.Shown()[0].text.find("nothing to save"), std::string::npos);
  // The refusal comes before the dialog, and the empty folder shows that no raw data file was
  // written either.
  EXPECT_TRUE(files.Dialogs().empty());
  EXPECT_TRUE(std::filesystem::is_empty(Folder()));
}

// A refused Start must not count as a run. The boxes add up in order: the port that did not open,
// the Start on the closed port, the Parameter Error, and then Save's own as the fourth.
TEST_F(ToolButtons, SaveAfterARefusedStartHasNothingToSave) {
  sim.Port().SetExistingPorts({});
  tool->Load();
  Start("100", "200", "50", "1");  // refused: the port is closed
  sim.Port().SetExistingPorts({1});
  Start("100", "200", "0", "1");  // refused: Parameter Error!
  ASSERT_EQ(messages.Shown().size(), 3u);
  EXPECT_EQ(messages.Shown()[2].text, "Parameter Error!");
  tool->SaveClicked();
  ASSERT_EQ(messages.Shown().size(), 4u);
  EXPECT_NE(messages.Shown()[3].text.find("nothing to save"), std::string::npos) << messages.Shown()[3].text;
  EXPECT_TRUE(files.Dialogs().empty());
  EXPECT_TRUE(std::filesystem::is_empty(Folder()));
}

// Every refused Start leaves the last run's readings for Save: a line that
// cannot be used and inputs the run does not take alike.
TEST_F(ToolButtons, EveryRefusedStartKeepsTheUnsavedRun) {
  tool->Load();
  Start("100", "200", "50", "1");
  ASSERT_TRUE(RunToEnd());
  // The two texts are taken before any refusal, so that what Save writes later is compared with
  // the run and not with whatever the tables hold by then.
  const std::string run_file = CompensationFileText(tool->Tables(), Axis::kX);
  const std::string run_raw = RawDataFileText(tool->Tables());
  // One step has two positions, hence two values under TOA. The check also makes sure that the
  // comparisons below do not pass on an empty text.
  ASSERT_NE(run_file.find("TOA 2 \r\n"), std::string::npos);

  const struct {
    const char* refusal;
    std::function<void(ToolOnLockstep&)> arrange;
    const char* step;
    std::string said;  // the start of the box
  } cases[] = {
      {"the drive went away", [](ToolOnLockstep& t) { t.sim.Port().HangUp(); }, "50",
       "COM1 is not open: cannot collect ("},
      {"Step is no number", [](ToolOnLockstep&) {}, "5x", "Parameter Error!"},
      {"Step is zero", [](ToolOnLockstep&) {}, "0", "Parameter Error!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.refusal);
    c.arrange(*this);
    const std::size_t boxes = messages.Shown().size();
    // The refused Start asks for 2 steps where the finished run had 1, so a Start that set up its
    // tables before it checked would show in Steps().
    Start("100", "200", c.step, "2");
    ASSERT_EQ(messages.Shown().size(), boxes + 1);
    EXPECT_EQ(messages.Shown().back().text.rfind(c.said, 0), 0u) << messages.Shown().back().text;
    EXPECT_FALSE(tool->Run().Active());
    EXPECT_EQ(tool->Tables().Steps(), 1);
    // The first case hung up the line; it is brought back so that the later cases are refused for
    // their step and not for the port.
    sim.Port().PeerBack();

    // The files of the round before are removed, since they would hold the same text and hide a
    // Save that wrote nothing. ReadFile gives an empty string for a missing file.
    std::filesystem::remove(Folder() / "hall.txt");
    std::filesystem::remove(Folder() / "Raw_Data_X.txt");
    files.Script(Folder() / "hall.txt");
    tool->SaveClicked();
    // Still the one box of the refusal: Save had nothing to add.
    ASSERT_EQ(messages.Shown().size(), boxes + 1) << messages.Shown().back().text;
    EXPECT_EQ(ReadFile(Folder() / "hall.txt"), run_file);
    EXPECT_EQ(ReadFile(Folder() / "Raw_Data_X.txt"), run_raw);
  }
}

// The main form cannot reach the settings form: the advice names what the
// user can do from here, and pressing again after the port appears works.
TEST_F(ToolButtons, AClosedPortIsTriedAgainAndTheAdviceNamesAWayToTake) {
  sim.Port().SetExistingPorts({});
  tool->Load();
  tool->HomeClicked();
  ASSERT_EQ(messages.Shown().size(), 2u);
  const std::string& advice = messages.Shown()[1].text;
  EXPECT_EQ(advice.rfind("COM1 is not open: cannot home", 0), 0u) << advice;
  EXPECT_NE(advice.find("try again, or Exit and start the tool again to choose another port in RS232 Settings."),
            std::string::npos)
      << advice;

  // No second Load is needed: Home opens the port itself once it exists, and adds no box to the
  // two already shown.
  sim.Port().SetExistingPorts({1});
  tool->HomeClicked();
  EXPECT_EQ(sim.Port().TakeWritten(), "GS\n");
  EXPECT_EQ(messages.Shown().size(), 2u);
}

TEST_F(ToolButtons, StopEndsAFileTransmission) {
  tool->Load();
  const std::filesystem::path file = Folder() / "long.txt";
  {
    std::ofstream out(file, std::ios::binary);
    // A thousand items at 20 ms apiece would take 20 s of the link's time, so the file is far from
    // sent when Stop is pressed.
    for (int i = 0; i < 1000; ++i) out << i << "\r\n";
  }
  files.Script(file);
  tool->LoadFileClicked();
  ASSERT_TRUE(PumpUntil([&] { return Commands().size() >= 3; }));
  tool->StopClicked();
  EXPECT_FALSE(tool->Sending());
  EXPECT_FALSE(tool->TransmittingWindowShown());
  EXPECT_TRUE(tool->Buttons().load_enabled && tool->Buttons().start_enabled);
  // Stop's own CR LF was the last; no item follows it.
  const std::size_t sent = Commands().size();
  // An empty line is how the drive logs a CR LF with nothing before it. LastCommand also gives an
  // empty string for an empty log, but at least three commands are in it by now.
  EXPECT_EQ(LastCommand(), "");
  // Home serves as a marker: had an item still been waiting, it would stand beside GS in the
  // commands after Stop.
  tool->HomeClicked();
  ASSERT_TRUE(PumpUntil([&] { return LastCommand() == "GS"; }));
  EXPECT_EQ(Commands(sent), std::vector<std::string>{"GS"});
  EXPECT_LT(sent, 10u);
  EXPECT_TRUE(messages.Shown().empty());
}

TEST_F(ToolButtons, LoadFileSendsNoItemLongerThanAnyCommand) {
  tool->Load();
  const std::filesystem::path file = Folder() / "blob.txt";
  // The table holds the two values its tag line declares, so the count check lets it through; the
  // length stops it on the way. The first value has 4097 characters, one over the limit, and so
  // neither it nor the 1 after it is sent.
  std::ofstream(file, std::ios::binary) << "TOA 2\r\n"
                                        << std::string(ListItemReader::kLongestItem + 1, '7') << "\r\n1\r\n";
  files.Script(file);
  tool->LoadFileClicked();
  ASSERT_TRUE(PumpUntil([&] { return !tool->Sending(); }));
  EXPECT_EQ(Commands(), std::vector<std::string>{"TOA 2"});
  ASSERT_EQ(messages.Shown().size(), 1u);
  EXPECT_EQ(messages.Shown()[0].text, "Sending the file stopped: an item is longer than 4096 characters");
}

TEST_F(ToolButtons, LoadFileSendsEachItemWithCrLfTwentyMillisecondsApart) {
  tool->Load();
  const std::filesystem::path file = Folder() / "table.txt";
  std::ofstream(file, std::ios::binary) << "TOA 2 \r\n12\r\n-13\r\n\r\r\n";
  files.Script(file);
  const std::uint64_t start = sim.NowMs();
  tool->LoadFileClicked();
  EXPECT_TRUE(tool->TransmittingWindowShown());
  EXPECT_FALSE(tool->Buttons().load_enabled);
  ASSERT_TRUE(PumpUntil([&] { return !tool->TransmittingWindowShown(); }));
  std::vector<std::pair<std::uint64_t, std::string>> sent;
  // Times are counted from the click. The first item leaves one wait after it, at 20 ms and not at
  // 0; the blank after "TOA 2" is dropped and the blank lines at the end send nothing.
  for (const auto& e : sim.Engine().CommandLog()) sent.emplace_back(e.time_ms - start, e.line);
  EXPECT_EQ(sent, (std::vector<std::pair<std::uint64_t, std::string>>{{20, "TOA 2"}, {40, "12"}, {60, "-13"}}));
  EXPECT_EQ(files.Dialogs().back().kind, platform::ui::ScriptedFileDialogService::Kind::Open);
  EXPECT_TRUE(tool->Buttons().load_enabled);
  EXPECT_TRUE(messages.Shown().empty());
}

// Whatever the dialog hands back that is not a plain file of data is refused
// at once with its reason: a FIFO without a writer would hold the tool in
// its open, /dev/zero never ends, a /proc file calls itself regular.
TEST_F(ToolButtons, LoadFileRefusesWhatIsNotAPlainFileAtOnceWithTheReason) {
  tool->Load();
  // No file chosen, as when the user cancels: Load File returns without a box.
  files.Script(std::nullopt);
  tool->LoadFileClicked();
  EXPECT_TRUE(messages.Shown().empty());

  const std::filesystem::path fifo = Folder() / "fifo.txt";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::filesystem::path large = Folder() / "large.txt";
  std::ofstream(large, std::ios::binary).close();
  // One byte over the limit, 4194305 in all. resize_file needs a file that exists, so an empty one
  // is made first.
  std::filesystem::resize_file(large, kLongestLoadFile + 1);  // sparse: no 4 MiB written
  const struct {
    std::filesystem::path file;
    std::string reason;
  } cases[] = {
      {Folder() / "missing.txt", "No such file or directory"},
      {Folder(), "is not a regular file"},
      {"/dev/zero", "is not a regular file"},
      {"/proc/self/status", "is a kernel file"},
      {large, "is larger than the program reads (at most 4194304 bytes)"},
      {fifo, "is not a regular file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const std::size_t boxes = messages.Shown().size();
    files.Script(c.file);
    tool->LoadFileClicked();
    EXPECT_FALSE(tool->Sending());
    EXPECT_FALSE(tool->TransmittingWindowShown());
    EXPECT_TRUE(tool->Buttons().load_enabled && tool->Buttons().start_enabled);
    ASSERT_EQ(messages.Shown().size(), boxes + 1);
    EXPECT_EQ(messages.Shown().back(), (Message{"Could not read " + c.file.string() + ": " + c.reason + ".",
                                                "Load File", MessageIcon::Exclamation}));
  }
  // Checked once for the whole table of cases: nothing was written in any of them.
  EXPECT_TRUE(sim.Port().Written().empty());
}

}  // namespace
}  // namespace halvesto
