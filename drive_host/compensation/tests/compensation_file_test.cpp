// The compensation file's reader and writer, the micrometre test of a pitch,
// and the auto scale's arithmetic.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "drive_compensation/compensation_file.h"
#include "drive_compensation/graph_view.h"
#include "drive_compensation/number_forms.h"
#include "platform/number_text.h"

namespace drivara2::compensation {
namespace {

// Checks the reading and writing of compensation files, the number texts behind them and the auto
// scale. Most tests walk a table of named cases and trace the name, text or step that failed. File
// tests build contents from lines, read them into a store and compare texts, point count and
// messages; a refused file must leave the earlier table as it was. The written form is tested by
// reading it back into a second store.
struct FileCase {
  const char* name;
  std::string contents;
  std::string_view error;             // empty: loads
  std::vector<std::string> expected;  // points 0.. when it loads
};

// The last line gets an end as well, so a file built here finishes with a line break even when it
// has no END marker.
std::string Lines(const std::vector<std::string>& lines, const char* end = "\r\n") {
  std::string out;
  for (const std::string& l : lines) out += l + end;
  return out;
}

// Returns n points, the pitch included. The values run through -127 to 127 and wrap: i = 1 gives
// -126, 254 gives 127 and 255 gives -127, so a table of any length stays within the range the
// reader accepts.
std::vector<std::string> Data(int n, const std::string& pitch = "1") {
  std::vector<std::string> out{pitch};
  for (int i = 1; i < n; ++i) out.push_back(std::to_string(i % 255 - 127));
  return out;
}

// A store whose table 2 holds something of its own, to see a refused file
// change nothing.
CompensationTable Prefilled() {
  CompensationTable store;
  store.Commit(2, std::vector<std::string>{"2", "7", "-7"}, 3);
  return store;
}

TEST(CompensationFile, ReadsAsTheCasesSay) {
  // One pitch, 599 values and then 100 lines that are no numbers. The load has to succeed, which
  // shows that lines beyond the 600th point are not judged.
  std::vector<std::string> seven_hundred{"START"};
  for (int i = 0; i < 600; ++i) seven_hundred.push_back(i == 0 ? "1" : "5");
  for (int i = 0; i < 100; ++i) seven_hundred.push_back("not a number");
  seven_hundred.push_back("END");

  const std::vector<FileCase> cases = {
      {"free lines, no END", Lines({"made by hand", "", "START", "1.5", "3", "-4", "0"}), {}, {"1.5", "3", "-4", "0"}},
      {"blank line among values", Lines({"START", "1.5", "3", "", "0", "END"}), kNotNumerical, {}},
      {"pitch 1.0005", Lines({"START", "1.0005", "END"}), kPitchNotMicrons, {}},
      {"pitch 0", Lines({"START", "0", "END"}), {}, {"0"}},
      {"pitch -2", Lines({"START", "-2", "1", "END"}), {}, {"-2", "1"}},
      {"pitch 1.005", Lines({"START", "1.005", "END"}), {}, {"1.005"}},
      {"value 127", Lines({"START", "1", "127", "-127", "END"}), {}, {"1", "127", "-127"}},
      {"value 128", Lines({"START", "1", "128", "END"}), kOutOfRange, {}},
      {"value -128", Lines({"START", "1", "-128", "END"}), kOutOfRange, {}},
      {"value 3.5", Lines({"START", "1", "3.5", "END"}), kNotInteger, {}},
      {"700 data lines", Lines(seven_hundred), {}, std::vector<std::string>(600, "5")},
      {"marker with a blank before START", Lines({" START", "START", "1", "END"}), {}, {"1"}},
      {"lower-case marker after START", Lines({"START", "1", "start", "END"}), kNotNumerical, {}},
      {"texts kept as written", Lines({"START", " 1.50 ", "+5", "END"}), {}, {" 1.50 ", "+5"}},
      {"END before START", Lines({"x", "END", "START", "1"}), {}, {}},
      {"START and one line", Lines({"START", "2"}), {}, {"2"}},
      {"no START at all", Lines({"1", "2", "END"}), kNoTableInFile, {}},
      {"mixed line ends", "START\n1.5\r3\r\n-4\nEND", {}, {"1.5", "3", "-4"}},
  };
  for (const FileCase& c : cases) {
    SCOPED_TRACE(c.name);
    CompensationTable store = Prefilled();
    std::vector<std::string> boxes;
    // The callback collects the messages, so a case can demand exactly one for a refused file and
    // none for a loaded one.
    const FileReadResult r =
        Read_Compensation_File(c.contents, 2, store, [&](std::string_view m) { boxes.emplace_back(m); });
    if (!c.error.empty()) {
      EXPECT_EQ(r, FileReadResult::kDataError);
      EXPECT_EQ(boxes, std::vector<std::string>{std::string(c.error)});
      // The count and text set by Prefilled must survive, so the reader may not write to the table
      // before the whole file has passed.
      EXPECT_EQ(store.TablePoints[2], 3);
      EXPECT_EQ(store.TableText[2][1], "7");
      continue;
    }
    // Stops the test at the first failed load, since the checks below mean nothing without a
    // loaded table.
    ASSERT_EQ(r, FileReadResult::kLoaded);
    EXPECT_TRUE(boxes.empty());
    // The expected list of this case holds 600 equal texts and serves for its size alone; point 0
    // is really "1", so the two ends are checked by hand.
    if (c.name == std::string("700 data lines")) {
      EXPECT_EQ(store.TableText[2][0], "1");
      EXPECT_EQ(store.TableText[2][599], "5");
    } else {
      for (std::size_t p = 0; p < c.expected.size(); ++p) EXPECT_EQ(store.TableText[2][p], c.expected[p]) << p;
    }
    // For "END before START" the expected list is empty: the file loads without a message and
    // leaves a table of 0 points.
    EXPECT_EQ(store.TablePoints[2], static_cast<std::int16_t>(c.expected.size()));
    EXPECT_EQ(store.TableShown[2], kTrue);
    // The rest must be reset, not left over. With "pitch 0" a single point is loaded, so entries 1
    // and 2, prefilled with 7 and -7, must now read "0".
    for (std::size_t p = c.expected.size(); p < 600; ++p) ASSERT_EQ(store.TableText[2][p], "0") << p;
    EXPECT_EQ(store.TableText[2][600], "");
  }
}

TEST(CompensationFile, AnEmptyFileIsAReadErrorWithoutAMessage) {
  CompensationTable store = Prefilled();
  bool boxed = false;
  // Kept apart from kDataError, which comes with a message; here the callback must not run at all.
  EXPECT_EQ(Read_Compensation_File("", 2, store, [&](std::string_view) { boxed = true; }), FileReadResult::kReadError);
  EXPECT_FALSE(boxed);
  EXPECT_EQ(store.TablePoints[2], 3);
}

TEST(CompensationFile, OneLineEndReadsLikeAnother) {
  const std::vector<std::string> lines{"header", "START", "1.5", "3", "-4", "END"};
  CompensationTable crlf, lf, cr;
  const auto quiet = [](std::string_view) {};
  ASSERT_EQ(Read_Compensation_File(Lines(lines, "\r\n"), 1, crlf, quiet), FileReadResult::kLoaded);
  ASSERT_EQ(Read_Compensation_File(Lines(lines, "\n"), 1, lf, quiet), FileReadResult::kLoaded);
  ASSERT_EQ(Read_Compensation_File(Lines(lines, "\r"), 1, cr, quiet), FileReadResult::kLoaded);
  // Compares the texts of all tables, so a stray write to a table other than 1 would show as well.
  EXPECT_EQ(lf.TableText, crlf.TableText);
  EXPECT_EQ(cr.TableText, crlf.TableText);
  EXPECT_EQ(lf.TablePoints, crlf.TablePoints);
  EXPECT_EQ(cr.TablePoints, crlf.TablePoints);
}

TEST(CompensationFile, WritesCrLfAndReadsBackTheSameTable) {
  CompensationTable drive_table;
  std::vector<std::string> points = Data(600, "1.5");
  points[3] = " 12";  // texts go out exactly as stored
  drive_table.Commit(4, points, 600);
  const std::string text = CompensationFileText(drive_table, 4);
  int lines = 0;
  for (std::size_t i = 0; i + 1 < text.size(); ++i)
    if (text[i] == '\r' && text[i + 1] == '\n') ++lines;
  // 600 points and the two marker lines.
  EXPECT_EQ(lines, 602);
  // The first line feed must belong to the first CR LF pair, so no bare one comes before it.
  EXPECT_EQ(text.find('\n'), text.find("\r\n") + 1);
  // "START" and "1.5" with their line ends take 7 and 5 characters, hence 12.
  EXPECT_EQ(text.substr(0, 12), "START\r\n1.5\r\n");
  EXPECT_EQ(text.substr(text.size() - 5), "END\r\n");

  CompensationTable back;
  ASSERT_EQ(Read_Compensation_File(text, 4, back, [](std::string_view m) { ADD_FAILURE() << m; }),
            FileReadResult::kLoaded);
  EXPECT_EQ(back.TableText[4], drive_table.TableText[4]);
  EXPECT_EQ(back.TablePoints[4], 600);
}

// Traced for "1.5E-3": the digits are 15 with the point after one, and 1 - 3 + 3 leaves one whole
// digit, so the 5 behind it refuses the text. "2E-3" keeps its single digit whole and passes.
// "1E306" is refused because a thousand times it overflows a double.
TEST(NumberForms, WholeMicronsOnTheDecimalText) {
  const std::pair<const char*, bool> cases[] = {
      {"1.005", true},   {"1.0005", false}, {"1.234", true},  {"1.2345", false}, {"-2", true},
      {"0", true},       {" 1.500 ", true}, {"1.5E-3", false}, {"2E-3", true}, {"1.5E-4", false}, {"1e300", true},
      {"1E306", false},  {"2.", true},      {".001", true},   {"abc", false},    {"", false},
      {"0.0000", true},  {"-0.0015", false},
  };
  for (const auto& [text, whole] : cases) EXPECT_EQ(IsWholeMicrons(text), whole) << text;
}

TEST(NumberForms, ValueOfAgreesWithTheFullReader) {
  // Short whole numbers take a quicker road than other texts; both must
  // read the same.
  for (const char* text : {"5", "-127", "+3", "-0", "007", "127", "999999999", "1234567890", "12abc", "", " 5", "5 ",
                           "1.5", "-", "+", "--1", "1e2", "&H10"}) {
    const double general = platform::LeadingNumberValue(text);
    EXPECT_EQ(ValueOf(text), general) << text;
    // Equality takes 0 and -0 as the same, so the sign is compared too; "-0" must keep its minus
    // on the quick road, which negates a double zero. "999999999" still takes that road, while the
    // ten digits of "1234567890" go to the full reader.
    EXPECT_EQ(std::signbit(ValueOf(text)), std::signbit(general)) << text;
  }
}

TEST(NumberForms, ArgumentForm) {
  EXPECT_EQ(ArgumentForm(5), " 5");
  EXPECT_EQ(ArgumentForm(-3), "-3");
  EXPECT_EQ(ArgumentForm(0), " 0");
  EXPECT_EQ(ArgumentForm(1.5), " 1.5");
  EXPECT_EQ(ArgumentForm(600), " 600");
}

struct ScaleCase {
  const char* name;
  std::vector<std::pair<int, std::vector<std::string>>> tables;  // shown tables, points 0..
  // Passed on as given, whatever the table's length: "only the counted points" gives 2 for three
  // values, so its 120 must not reach the scale.
  double count;
  const char* x_max;
  const char* y_max;
  const char* y_min;
};

// The value limits are symmetric about zero and follow the largest magnitude, so -100 in one table
// and 5 in another give 100 and -100. With no value other than zero they fall back to 127 and
// -127. The point limit does not go below 2, and the pitch of 900 must not count.
TEST(AutoScale, LimitsFromTheShownTables) {
  const std::vector<ScaleCase> cases = {
      {"all zero", {{1, {"1", "0", "0"}}}, 2, "2", "127", "-127"},
      {"nothing shown", {}, 599, "599", "127", "-127"},
      {"largest magnitude negative", {{1, {"1", "3", "-45", "45", "10"}}}, 4, "4", "45", "-45"},
      {"first of equal magnitude kept, pitch ignored", {{3, {"900", "0", "0", "30", "0", "0", "0", "0", "-30"}}}, 8, "8", "30", "-30"},
      {"two tables", {{1, {"1", "5"}}, {4, {"1", "0", "-100"}}}, 2, "2", "100", "-100"},
      {"only the counted points", {{2, {"1", "5", "9", "120"}}}, 2, "2", "9", "-9"},
      {"fewer than two values", {{1, {"1", "7"}}}, 1, "2", "7", "-7"},
      {"no value at all", {{1, {"1"}}}, 0, "2", "127", "-127"},
  };
  for (const ScaleCase& c : cases) {
    SCOPED_TRACE(c.name);
    CompensationTable store;
    for (const auto& [t, points] : c.tables) store.Commit(t, points, points.size());
    FormState form;
    form.Declare({"XMax", "YMax", "YMin"});
    Auto_Scale_TKX(c.count, store, form);
    EXPECT_EQ(form["XMax"].text, c.x_max);
    EXPECT_EQ(form["YMax"].text, c.y_max);
    EXPECT_EQ(form["YMin"].text, c.y_min);
  }
}

}  // namespace
}  // namespace drivara2::compensation
