// The parameter text file: its writer, its reader and the file menu entries.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "drivara2_host/parameter_file.h"
#include "host_on_pty.h"
#include "refused_files.h"

namespace drivara2 {
namespace {

using testing::HostOnPty;

// Opened in binary so that the CR LF pairs and lone LFs the file format mixes reach the comparison
// byte for byte. A file that cannot be opened gives an empty string, not an error, so a missing
// file shows up as a mismatch in the caller.
std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The temporary stream is closed at the end of the statement, so the bytes are on file before a
// menu entry opens it. An existing file is truncated, which lets a test write several contents to
// one path in turn.
void WriteAll(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Compares the whole text, so the order of the groups, the line ends and the closing blank line
// are all fixed here. Adding or moving a group in the writer shifts the counts of bare LFs: groups
// 2 to 37 are the 36 before KX, and groups 39 to 46 are the 8 before NS.
TEST(ParameterFileText, MatchesAHandWrittenFile) {
  ParameterTable table;
  table.AllCommand_String_Analysis("SD 0 1");
  table.AllCommand_String_Analysis("KX 10 2 0");
  table.AllCommand_String_Analysis("NS 1 2 3 8004 4");
  table.AllCommand_String_Analysis("KV 5 5 5");  // not in the file
  // SD is the first group, KX the 38th, NS the 47th; empty groups leave an LF.
  const std::string expected = "KERV START\r\nKERV-2 main firmware 2.13\r\nSD 0 1\r\n" + std::string(36, '\n') +
                               "KX 10 2 0\r\n" + std::string(8, '\n') + "NS 1 2 3 8004 4\r\nKERV END\r\n\r\n";
  EXPECT_EQ(ParameterFileText(table, "KERV-2 main firmware 2.13"), expected);
  // Fourteen characters are KERV START and two CR LF pairs. Only this head is compared; the group
  // lines after it are left out.
  EXPECT_EQ(ParameterFileText(ParameterTable{}, "").substr(0, 14), "KERV START\r\n\r\n");
}

// Each row is one file content with the verdict expected and the KX line the table must give
// afterwards. "KX 9" in the last column means the seeded value survived, either because the file
// was refused or because it was accepted without a KX line before its end.
TEST(ParameterFileRead, TableOfFiles) {
  struct Row {
    const char* name;
    std::string bytes;
    ParameterFileRead result;
    std::string kx;  // KX afterwards, joined
  };
  // The joined form ends in a CR and keeps the keyword as the file spelled it, so a lower-case
  // file line is found under KX but comes back as "kx 1 1 1". In the row with two blanks, the
  // joined line stops at the empty value: of "KX 6  7" only "KX 6" is left.
  const Row rows[] = {
      {"plain", "KERV START\r\nv\r\nKX 1 2 3\r\nKERV END\r\n\r\n", ParameterFileRead::kRead, "KX 1 2 3\r"},
      {"start line with a trailing blank", "KERV START \r\nKX 1 2 3\r\n", ParameterFileRead::kNotCorrect, "KX 9\r"},
      {"start line in lower case", "kerv start\r\nKX 1 2 3\r\n", ParameterFileRead::kNotCorrect, "KX 9\r"},
      {"empty file", "", ParameterFileRead::kNotCorrect, "KX 9\r"},
      {"lines after the end are not read", "KERV START\r\nKERV END\r\nKX 1 2 3\r\n", ParameterFileRead::kRead, "KX 9\r"},
      {"no end line: read to the end", "KERV START\r\nKX 4 5 6", ParameterFileRead::kRead, "KX 4 5 6\r"},
      {"lines end at LF or CR alone", "KERV START\nSD 1\rKX 7 8 9\nKERV END\n", ParameterFileRead::kRead, "KX 7 8 9\r"},
      {"lower-case keyword", "KERV START\r\nkx 1 1 1\r\n", ParameterFileRead::kRead, "kx 1 1 1\r"},
      {"a further start line is skipped", "KERV START\r\nKERV START\r\nKX 2 2 2\r\n", ParameterFileRead::kRead, "KX 2 2 2\r"},
      {"backspace in a value", "KERV START\r\nSD 0\r\nKX 1\b2 3\r\nKERV END\r\n", ParameterFileRead::kNotCorrect, "KX 9\r"},
      {"tab in a line", "KERV START\r\nKX 1\t2\r\n", ParameterFileRead::kNotCorrect, "KX 9\r"},
      {"control character after the end is not read", "KERV START\r\nKX 3\r\nKERV END\r\n\x1b\r\n",
       ParameterFileRead::kRead, "KX 3\r"},
      {"a value with a decimal comma", "KERV START\r\nKX 10,5 2 0 0 0.3 0\r\n", ParameterFileRead::kNotCorrect, "KX 9\r"},
      {"a word among the values", "KERV START\r\nKX 1 2 3\r\nINP 25 x\r\n", ParameterFileRead::kNotCorrect, "KX 9\r"},
      {"a lower-case group's word", "KERV START\r\nkx 1 two\r\n", ParameterFileRead::kNotCorrect, "KX 9\r"},
      {"signs, points and exponents are numbers", "KERV START\r\nKX -1.5 +2 3E2\r\n", ParameterFileRead::kRead,
       "KX -1.5 +2 3E2\r"},
      {"words on a line that names no group", "KERV START\r\nnotes: tuned by hand\r\nKX 5\r\n", ParameterFileRead::kRead,
       "KX 5\r"},
      {"two blanks give an empty value, not a word", "KERV START\r\nKX 6  7\r\n", ParameterFileRead::kRead, "KX 6\r"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A fresh table for each row, seeded with values no row's file contains, so that a leftover
    // can be told from a value that was read.
    ParameterTable table;
    table.AllCommand_String_Analysis("KX 9");
    table.AllCommand_String_Analysis("SD 5");
    EXPECT_EQ(ReadParameterFile(row.bytes, table), row.result);
    EXPECT_EQ(table.Combine_CommandString("KX"), row.kx);
    if (row.result == ParameterFileRead::kNotCorrect) {
      // The second seed shows that a refusal is all or nothing. The backspace row has a valid "SD
      // 0" ahead of its bad line, and the table must still say 5.
      EXPECT_EQ(table.Combine_CommandString("SD"), "SD 5\r");
    }
  }
}

TEST(ParameterFileMenus, WriteThenReadReproducesEveryGroupFxIncluded) {
  HostOnPty t;
  t.StartLoaded();
  // A copy, taken before the menu runs, so the comparisons below do not depend on what the save
  // does to the live table.
  const ParameterTable written = t.table;
  const std::filesystem::path file = t.dir.path() + "/drive.txt";
  // The scripted path is what the file dialog will answer, so it has to be set before the menu
  // entry that opens the dialog.
  t.files.Script(file);
  t.host.mnuFileSaveParam_Click();
  EXPECT_EQ(t.NewBoxes(), (std::vector<std::string>{"plain:Saving parameters to the file successfully!!"}));
  // Saving to a file works from the table alone: no line goes to the drive.
  EXPECT_TRUE(t.NewLines().empty());
  EXPECT_EQ(ReadAll(file), ParameterFileText(written, "KERV-2 main firmware 2.13"));
  EXPECT_FALSE(std::filesystem::exists(file.string() + ".tmp"));

  // Starts empty, so a group that matches below can only have come from the file.
  ParameterTable read;
  ASSERT_EQ(ReadParameterFile(ReadAll(file), read), ParameterFileRead::kRead);
  for (const std::string& k : SplitAtBlanks(StandardGroupList))
    EXPECT_EQ(read.Combine_CommandString(k), written.Combine_CommandString(k)) << k;
  // Compares the stored group element by element, keyword included, rather than its joined command
  // line.
  EXPECT_EQ(*read.Find("FX"), *written.Find("FX"));

  const auto& dialogs = t.files.Dialogs();
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].request.title, "Save as");
  EXPECT_EQ(dialogs[0].request.filters,
            (std::vector<platform::ui::FileFilter>{{"Text File (*.txt)", "*.TXT"}}));
}

TEST(ParameterFileMenus, AFileLoadPutsTheFileIntoTheDriveAndShowsTheDrivesServoState) {
  HostOnPty t;
  t.StartLoaded();
  // Cleared first, so that the kTrue expected at the end must have been set by the file load and
  // not left over from the start.
  t.host.ParametersLoaded = kFalse;
  const std::filesystem::path file = t.dir.path() + "/some.txt";
  WriteAll(file, "KERV START\r\nold drive\r\nKX 33 4 5\r\nfx 2\r\nKF 7 7 7\r\nKERV END\r\n\r\n");
  t.files.Script(file);
  t.host.mnuFileLoadParam_Click();

  kerv_sim::ParameterStore& drive = t.drive.engine.Parameters();
  // The simulated drive's values do not include the keyword, so index 0 is the first value. In the
  // host's table index 0 is the keyword itself, as in {"FX", "0"} below.
  EXPECT_EQ(drive.Values("KX")[0], "33");
  EXPECT_EQ(drive.Values("KX")[2], "5");
  EXPECT_EQ(drive.Values("KF")[0], "7");
  EXPECT_EQ(drive.Values("FX")[0], "0");  // the servo state is never written
  // The file said "fx 2". The table ends with the drive's own 0 instead, and the check boxes below
  // follow that 0.
  EXPECT_EQ(*t.table.Find("FX"), (ParameterGroup{"FX", "0"}));
  EXPECT_EQ(t.host.ParametersLoaded, kTrue);
  EXPECT_EQ(t.host.ParametersSaved, kTrue);
  EXPECT_EQ(t.host.Main()["chkMotorFree"].value, 1);
  EXPECT_EQ(t.host.Main()["chkOpenLoop"].value, 0);
  EXPECT_EQ(t.host.Main()["txtMain_X_P"].text, "33");
  EXPECT_TRUE(t.host.Main().Enabled("mnuWE_Command"));
  EXPECT_EQ(t.files.Dialogs()[0].request.title, "Open");
}

// The window is loaded normally first; the drive falls silent only when an FX line arrives. The
// parameter lines sent before that are still answered, so the failure falls on the servo query and
// not on the save.
TEST(ParameterFileMenus, AFailedServoQueryAfterTheSaveResetsTheWindow) {
  HostOnPty t;
  t.StartLoaded();
  t.drive.engine.AddCommand("FX", [](kerv_sim::DriveEngine& e, const kerv_sim::CommandLine&) {
    e.Faults().mute = true;
  });
  const std::filesystem::path file = t.dir.path() + "/p.txt";
  WriteAll(file, "KERV START\r\n\r\nKX 1 2 3\r\nKERV END\r\n\r\n");
  t.files.Script(file);
  t.host.mnuFileLoadParam_Click();
  const std::vector<std::string> boxes = t.NewBoxes();
  ASSERT_FALSE(boxes.empty());
  // Only the last box is compared, because the load has its own boxes to show before the query
  // fails.
  EXPECT_EQ(boxes.back(), "stop:" + std::string(kCommunicationError));
  EXPECT_EQ(t.host.ParametersLoaded, kFalse);
  EXPECT_FALSE(t.host.Main().Enabled("chkSVON"));
  // The reset turns off the controls that depend on the drive, but the window itself must be
  // usable again or the user could not retry.
  EXPECT_TRUE(t.host.Main().enabled);
}

TEST(ParameterFileMenus, ARefusedFileChangesNothing) {
  HostOnPty t;
  t.StartLoaded();
  const ParameterTable before = t.table;
  const std::filesystem::path file = t.dir.path() + "/bad.txt";
  for (const std::string& bytes : {std::string("KERV START\r\nKX 1\b2\r\n"), std::string("KERV START\r\nPX 1 1\r\n"),
                                  std::string("")}) {
    WriteAll(file, bytes);
    t.files.Script(file);
    t.host.mnuFileLoadParam_Click();
  }
  // A control character is shown in caret form: backspace, code 8, becomes ^H, since 8 + 64 is the
  // code of H. The other two refusals carry no line number.
  EXPECT_EQ(t.NewBoxes(), (std::vector<std::string>{"stop:Loaded file is not correct!!\r\nLine 2: KX 1^H2",
                                                    "stop:Loaded file is not correct!!",
                                                    "stop:Loaded file is not correct!!"}));
  EXPECT_TRUE(t.NewLines().empty());
  for (const std::string& k : SplitAtBlanks(StandardGroupList))
    EXPECT_EQ(t.table.Combine_CommandString(k), before.Combine_CommandString(k)) << k;
  EXPECT_TRUE(t.host.Main().enabled);
  EXPECT_EQ(t.host.ParametersLoaded, kTrue);
}

TEST(ParameterFileRead, TheRefusedLineIsNamedByNumberAndText) {
  ParameterTable table;
  std::string refused;
  EXPECT_EQ(ReadParameterFile("KERV START\r\nversion 2\r\nKX 1 2 3\r\nINP 25 x\r\nKERV END\r\n", table, &refused),
            ParameterFileRead::kNotCorrect);
  EXPECT_EQ(refused, "Line 4: INP 25 x");
  EXPECT_EQ(table.Find("KX")->size(), 0u);  // nothing of a refused file is taken
}

// A file with values the boxes would not take is refused before anything
// reaches the drive, naming the line.
TEST(ParameterFileMenus, AFileWithAWordForAValueSendsNothing) {
  HostOnPty t;
  t.StartLoaded();
  const ParameterTable before = t.table;
  const std::filesystem::path file = t.dir.path() + "/words.txt";
  WriteAll(file, "KERV START\r\n\r\nKX 10,5 2 0 0 0.3 0\r\nINP 25 x\r\nKERV END\r\n\r\n");
  t.files.Script(file);
  t.host.mnuFileLoadParam_Click();
  EXPECT_EQ(t.NewBoxes(),
            std::vector<std::string>{"stop:Loaded file is not correct!!\r\nLine 3: KX 10,5 2 0 0 0.3 0"});
  EXPECT_TRUE(t.NewLines().empty());
  EXPECT_EQ(*t.table.Find("KX"), *before.Find("KX"));
  EXPECT_EQ(t.host.Main()["txtMain_X_P"].text, "10");
  EXPECT_EQ(t.host.ParametersLoaded, kTrue);
}

// A line the drive answers with "?" ends the save: no "WE", no success, and
// the table holds what the drive holds.
TEST(ParameterFileMenus, ALineTheDriveRefusesEndsTheSaveAndTheTableKeepsTheDrivesValues) {
  HostOnPty t;
  t.StartLoaded();
  const ParameterTable before = t.table;
  const std::filesystem::path file = t.dir.path() + "/refused.txt";
  // INP holds two values in this drive; LMT comes after INP in the save.
  WriteAll(file, "KERV START\r\n\r\nKX 33 4 5\r\nINP 25 100 7\r\nLMT 5 -5 5 -5\r\nfx 2\r\nKERV END\r\n\r\n");
  t.files.Script(file);
  t.host.mnuFileLoadParam_Click();

  const std::string refusal =
      "stop:KERV refused the parameter line \"INP 25 100 7\"!!\r\nThe parameters are not saved to KERV.";
  EXPECT_EQ(t.NewBoxes(), (std::vector<std::string>{
                              "plain:Load parameters from the file successfully!!\r\nClick OK to save the parameters to KERV.",
                              refusal}));
  const std::vector<std::string> lines = t.NewLines();
  // Stops the test here if there are too few lines, since the next check indexes two from the end.
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2], "INP 25 100 7");
  EXPECT_EQ(lines.back(), "INP");  // read back; nothing after it, no "WE"
  kerv_sim::ParameterStore& drive = t.drive.engine.Parameters();
  EXPECT_EQ(drive.Values("KX")[0], "33");  // sent before the refusal
  EXPECT_EQ(drive.Values("INP"), (std::vector<std::string>{"10", "100"}));
  EXPECT_EQ(*t.table.Find("INP"), (ParameterGroup{"INP", "10", "100"}));
  EXPECT_EQ(*t.table.Find("KX"), (ParameterGroup{"KX", "33", "4", "5"}));
  // The table ends up mixed on purpose: KX has the file's values because the drive took them, INP
  // was read back from the drive, and LMT keeps its value from before the load, not the file's 5
  // -5 5 -5.
  EXPECT_EQ(*t.table.Find("LMT"), *before.Find("LMT"));  // never sent
  EXPECT_EQ(*t.table.Find("FX"), *before.Find("FX"));
  EXPECT_EQ(t.host.Main()["txtMain_X_P"].text, "33");
  EXPECT_EQ(t.host.ParametersSaved, kFalse);
  EXPECT_EQ(t.host.ExchangeResult, -1);
  EXPECT_TRUE(t.host.Main().enabled);

  // The same from the menu, with a table edited past what the drive takes.
  t.table.AllCommand_String_Analysis("INP 11 12 13");
  t.host.mnuSaveParameters_Click();
  EXPECT_EQ(t.NewBoxes().back(),
            "stop:KERV refused the parameter line \"INP 11 12 13\"!!\r\nThe parameters are not saved to KERV.");
  EXPECT_EQ(*t.table.Find("INP"), (ParameterGroup{"INP", "10", "100"}));
  EXPECT_EQ(t.NewLines().back(), "INP");
  EXPECT_EQ(t.host.ParametersLoaded, kTrue);
}

// Files that would block the read or never end are refused at once with the
// reason; nothing is loaded and nothing goes to the drive.
TEST(ParameterFileMenus, AFileThatIsNoPlainFileOrTooLargeIsRefusedWithItsReason) {
  HostOnPty t;
  t.StartLoaded();
  const ParameterTable before = t.table;
  // The size limit handed to the helper is 1 << 20, or 1048576 bytes, and has to agree with the
  // limit the parameter file load applies.
  for (const auto& c : testing::RefusedFiles(t.dir.path(), std::size_t{1} << 20)) {
    SCOPED_TRACE(c.file);
    // One host serves all the cases, so the mark is moved up to the boxes shown so far; otherwise
    // each case would also see those of the earlier ones.
    t.boxes_before = t.Boxes().size();
    t.files.Script(c.file);
    t.host.mnuFileLoadParam_Click();
    EXPECT_EQ(t.NewBoxes(), std::vector<std::string>{"stop:" + c.file + ": " + c.reason});
    EXPECT_TRUE(t.NewLines().empty());
    for (const std::string& k : SplitAtBlanks(StandardGroupList))
      EXPECT_EQ(t.table.Combine_CommandString(k), before.Combine_CommandString(k)) << k;
    EXPECT_TRUE(t.host.Main().enabled);
    EXPECT_EQ(t.host.ParametersLoaded, kTrue);
  }
}

TEST(ParameterFileMenus, FailuresOfTheFileItself) {
  HostOnPty t;
  t.StartLoaded();
  const std::string dir = t.dir.path();

  // Cancel, and a file that cannot be created or opened: no message.
  t.files.Script(std::nullopt);
  t.host.mnuFileSaveParam_Click();
  t.files.Script(dir + "/no/such/dir/x.txt");
  t.host.mnuFileSaveParam_Click();
  t.files.Script(dir + "/missing.txt");
  t.host.mnuFileLoadParam_Click();
  EXPECT_TRUE(t.NewBoxes().empty());

  // A folder or a FIFO at the name is not replaced: said with the reason.
  const std::filesystem::path taken = dir + "/taken.txt";
  // The folder has something in it, so the check at the end can tell that its contents survived
  // and not merely that a folder of that name exists.
  std::filesystem::create_directories(taken / "inside");
  const std::filesystem::path fifo = dir + "/fifo.txt";
  // Opening a FIFO for writing normally blocks until a reader appears, and there is none here. A
  // save that opened it before checking its kind would hang the test.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  t.files.Script(taken);
  t.host.mnuFileSaveParam_Click();
  t.files.Script(fifo);
  t.host.mnuFileSaveParam_Click();
  // A read that fails once open (a folder opens but cannot be read).
  t.files.Script(taken);
  t.host.mnuFileLoadParam_Click();
  const std::vector<std::string> boxes = t.NewBoxes();
  // The three boxes are indexed below, so a different count must end the test first.
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0], "stop:" + taken.string() + ": is not a regular file");
  EXPECT_EQ(boxes[1], "stop:" + fifo.string() + ": is not a regular file");
  EXPECT_EQ(boxes[2], "stop:" + taken.string() + ": is not a regular file");
  EXPECT_TRUE(std::filesystem::is_directory(taken / "inside"));
  EXPECT_TRUE(std::filesystem::is_fifo(fifo));
  EXPECT_FALSE(std::filesystem::exists(taken.string() + ".tmp"));
  EXPECT_TRUE(t.host.Main().enabled);
  // Each early way out has to release the host as well; if one left it busy, later actions would
  // be affected although every message was right.
  EXPECT_FALSE(t.host.Busy());
}

}  // namespace
}  // namespace drivara2
