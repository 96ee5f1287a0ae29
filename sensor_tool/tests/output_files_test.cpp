// The compensation file and the raw data file, byte for byte.
#include <gtest/gtest.h>

#include <unistd.h>

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "halvesto/output_files.h"
#include "halvesto/table_records_check.h"
#include "platform/testing/qt_app.h"

namespace halvesto {
namespace {

// Channel k at point p: offset "k.p" with blanks around it, amplitude "a k p".
ChannelTables Filled(int steps) {
  ChannelTables t;
  // N steps give points 0 to 2N + 1: N + 1 forward, then N + 1 backward. One step gives points 0
  // to 3.
  t.Recreate(steps);
  // The blanks are there to be stripped: the expected files hold "4.0" where the table was given "
  // 4.0  ".
  for (int k = 0; k < kChannels; ++k)
    for (int p = 0; p <= t.LastPoint(); ++p)
      t.Store(k, p, {"nn" + std::to_string(k), " " + std::to_string(k) + "." + std::to_string(p) + "  ",
                     "a" + std::to_string(k) + std::to_string(p) + " "});
  return t;
}

std::string Lines(std::initializer_list<std::string> lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\r\n";
  return out;
}

// Y takes channels 4 and 5. Forward records come first, then backward: with one step TOE holds
// points 0 and 1 of channel 4, and TOK points 2 and 3. The count after a tag is N + 1, here 2.
TEST(OutputFiles, YRecordsOfOneStep) {
  // A line whose whole text is one CR, followed by the usual CRLF. It closes every record, the
  // last one too.
  const std::string cr_line = "\r\r\n";
  const std::string expected =
      Lines({"TOE 2 ", "4.0", "4.1"}) + cr_line + Lines({"TAE 2 ", "a40", "a41"}) + cr_line +
      Lines({"TOF 2 ", "5.0", "5.1"}) + cr_line + Lines({"TAF 2 ", "a50", "a51"}) + cr_line +
      Lines({"TOK 2 ", "4.2", "4.3"}) + cr_line + Lines({"TAK 2 ", "a42", "a43"}) + cr_line +
      Lines({"TOL 2 ", "5.2", "5.3"}) + cr_line + Lines({"TAL 2 ", "a52", "a53"}) + cr_line;
  EXPECT_EQ(CompensationFileText(Filled(1), Axis::kY), expected);
}

TEST(OutputFiles, XRecordsOfTwoStepsEachEndWithACrLine) {
  const std::string text = CompensationFileText(Filled(2), Axis::kX);
  const char* tags[] = {"TOA", "TAA", "TOB", "TAB", "TOC", "TAC", "TOD", "TAD",
                        "TOG", "TAG", "TOH", "TAH", "TOI", "TAI", "TOJ", "TAJ"};
  std::size_t at = 0;
  for (int r = 0; r < 16; ++r) {
    // Records go in pairs, offset then amplitude, through channels 0 to 3, once forward and once
    // backward. Record 13 is TAI: (13 % 8) / 2 = 2 is the channel, odd means amplitude, and 13 is
    // past 7, so the values are a23, a24 and a25.
    const int channel = (r % 8) / 2;
    const bool offset = r % 2 == 0;
    // With two steps the backward half starts at point N + 1 = 3.
    const int first = r < 8 ? 0 : 3;
    std::string record = std::string(tags[r]) + " 3 \r\n";
    for (int p = first; p < first + 3; ++p)
      record += (offset ? std::to_string(channel) + "." + std::to_string(p)
                        : "a" + std::to_string(channel) + std::to_string(p)) +
                "\r\n";
    record += "\r\r\n";
    // Stops at the first mismatch, since the offset of each later record depends on the lengths
    // before it.
    ASSERT_EQ(text.substr(at, record.size()), record) << "record " << r;
    at += record.size();
  }
  // Nothing may follow the sixteenth record.
  EXPECT_EQ(at, text.size());
}

TEST(OutputFiles, RawRowsHoldForwardAndBackwardOfOnePosition) {
  const std::string header =
      "X1A_OFF_F\tX1B_OFF_F\tX2A_OFF_F\tX2B_OFF_F\tYA_OFF_F\tYB_OFF_F\t"
      "X1A_AMP_F\tX1B_AMP_F\tX2A_AMP_F\tX2B_AMP_F\tYA_AMP_F\tYB_AMP_F\t"
      "X1A_OFF_B\tX1B_OFF_B\tX2A_OFF_B\tX2B_OFF_B\tYA_OFF_B\tYB_OFF_B\t"
      "X1A_AMP_B\tX1B_AMP_B\tX2A_AMP_B\tX2B_AMP_B\tYA_AMP_B\tYB_AMP_B\r\n";
  // A row is six offsets and six amplitudes of the forward point, then the same of the backward
  // point.
  const auto row = [](int forward, int backward) {
    std::string r;
    for (int p : {forward, backward}) {
      for (int k = 0; k < 6; ++k) r += std::to_string(k) + "." + std::to_string(p) + "\t";
      for (int k = 0; k < 6; ++k) r += "a" + std::to_string(k) + std::to_string(p) + "\t";
    }
    // The tab after the last value becomes the CR, so 24 values have 23 tabs between them.
    r.back() = '\r';
    return r + "\n";
  };
  // Forward point p shares its row with point p + N + 1: for one step 0 with 2 and 1 with 3.
  EXPECT_EQ(RawDataFileText(Filled(1)), header + row(0, 2) + row(1, 3));
  EXPECT_EQ(RawDataFileName(Axis::kX), "Raw_Data_X.txt");
  EXPECT_EQ(RawDataFileName(Axis::kY), "Raw_Data_Y.txt");

  ChannelTables empty;  // a run without a single reply
  empty.Recreate(0);
  // Zero steps still give one row: 24 empty columns, hence 23 tabs.
  EXPECT_EQ(RawDataFileText(empty), header + std::string(23, '\t') + "\r\n");
}

// Load File's look at table records before anything is sent: the files
// Save writes pass; a record cut short or with a count that is no count is
// named by its tag line's number.
TEST(OutputFiles, TableRecordsMustHoldTheValuesTheyDeclare) {
  // These runs declare 1, 3 and 11 values a record. An empty fault text means the file passes.
  for (const Axis axis : {Axis::kX, Axis::kY})
    for (const int steps : {0, 2, 10}) EXPECT_EQ(TableRecordFault(CompensationFileText(Filled(steps), axis)), "");

  // The line in a fault is counted from 1. A tag counts in lower case too and is quoted as
  // written, as "tab" shows; a very long count is quoted only in part.
  const struct {
    const char* text;
    std::string fault;
  } cases[] = {
      {"TOA 2 \r\n12\r\n-13\r\n\r\r\nTAA 1\r\n5\r\n", ""},
      {"ver\r\nTOO 5\r\ntable\r\n", ""},                     // no record tag: not looked at
      {"TOA 2\n1,2\n", ""},                                     // items as Load File splits them
      {"TOA 3 \r\n12\r\n\r\n\r\n\r\r\nTAA 3 \r\n", "line 1: TOA declares 3 values but holds 1"},
      {"gs\r\nTOA 2\r\n1\r\n2\r\n\r\r\ntab 2\r\n7\r\nTOB 1\r\n8\r\n",
       "line 6: tab declares 2 values but holds 1"},           // the next tag line ends a record
      {"TAL 2\r\n1\r\n", "line 1: TAL declares 2 values but holds 1"},  // the text's end
      {"TOA 1\r\n\r\n5\r\n", "line 1: TOA declares 1 value but holds 0"},  // a blank line ends it
      {"TOA 1\r1\rTAA 2\r1\r", "line 1: TAA declares 2 values but holds 1"},  // CR alone: one line
      {"TOA\r\n", "line 1: TOA gives no count of values from 1 to 16384 (\"\")"},
      {"TOA x\r\n", "line 1: TOA gives no count of values from 1 to 16384 (\"x\")"},
      {"TOA 0\r\n", "line 1: TOA gives no count of values from 1 to 16384 (\"0\")"},
      {"TOA -3\r\n", "line 1: TOA gives no count of values from 1 to 16384 (\"-3\")"},
      {"TOA 16385\r\n", "line 1: TOA gives no count of values from 1 to 16384 (\"16385\")"},
      {"TOA 99999999999999999999999999\r\n",
       "line 1: TOA gives no count of values from 1 to 16384 (\"99999999999999999999\")"},
      {"TOA 2 3\r\n1\r\n2\r\n", "line 1: TOA gives no count of values from 1 to 16384 (\"2 3\")"},
  };
  for (const auto& c : cases) EXPECT_EQ(TableRecordFault(c.text), c.fault) << c.text;

  // The largest count holds: no limit below the longest run.
  std::string longest = "TOA 16384\r\n";
  // 16384 is the longest run's record: the step count may reach 16383, and a record holds one
  // value more.
  for (int i = 0; i < 16384; ++i) longest += "1\r\n";
  EXPECT_EQ(TableRecordFault(longest), "");
  // Cutting three characters removes the last "1" with its CRLF, leaving one value too few.
  EXPECT_EQ(TableRecordFault(longest.substr(0, longest.size() - 3)), "line 1: TOA declares 16384 values but holds 16383");
}

TEST(OutputFiles, AFileIsReplacedWholeOrNotAtAll) {
  platform::testing::EnsureQtApplication();
  QTemporaryDir dir;
  const std::filesystem::path file = dir.path().toStdString() + "/comp.txt";
  EXPECT_EQ(WriteFileReplacing(file, "old"), "");
  // This call meets an existing file and so takes the replacing path; an empty return means
  // success.
  EXPECT_EQ(WriteFileReplacing(file, "new\r\n"), "");
  std::ifstream in(file, std::ios::binary);
  std::stringstream read;
  read << in.rdbuf();
  EXPECT_EQ(read.str(), "new\r\n");
  // The folder does not exist, so the write must fail with a reason.
  EXPECT_NE(WriteFileReplacing(dir.path().toStdString() + "/missing/comp.txt", "x"), "");
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path().toStdString())) ++entries;
  EXPECT_EQ(entries, 1u);  // no temporary file left behind
}

TEST(OutputFiles, ALinkIsWrittenThroughAndAReadOnlyFileKept) {
  QTemporaryDir dir;
  const std::filesystem::path folder = dir.path().toStdString();
  std::ofstream(folder / "real.txt") << "old";
  // The target is relative, so it resolves against the link's own folder.
  std::filesystem::create_symlink("real.txt", folder / "comp.txt");
  EXPECT_EQ(WriteFileReplacing(folder / "comp.txt", "new"), "");
  // Renaming a new file onto the link's path would leave a plain file here and "old" in real.txt.
  EXPECT_TRUE(std::filesystem::is_symlink(folder / "comp.txt"));
  std::ifstream real(folder / "real.txt", std::ios::binary);
  std::stringstream read;
  read << real.rdbuf();
  EXPECT_EQ(read.str(), "new");

  if (::geteuid() == 0) GTEST_SKIP() << "root may write any file";
  // Renaming over a file needs write permission on its folder, not on the file. So a read-only
  // file is kept only if its own permission is looked at first.
  std::filesystem::permissions(folder / "real.txt", std::filesystem::perms::owner_read);
  EXPECT_EQ(WriteFileReplacing(folder / "real.txt", "newer"),
            "Existing file " + (folder / "real.txt").string() + " is not writable");
}

}  // namespace
}  // namespace halvesto
