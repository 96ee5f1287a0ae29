/*
 * Checks how lines from the drive become parameter groups and go back into command lines. A line
 * is split at each single blank, its first element picks the group whatever its letter case, and
 * joining writes the stored elements up to the first empty one and closes them with CR. The
 * keyword lists are held against the table's own keyword array.
 */
#include "drive_link/parameter_table.h"

#include <gtest/gtest.h>

#include <set>

namespace drivara2 {
namespace {

TEST(ParameterTable, KeywordListsCoverTheTableExactlyOnce) {
  // Multisets keep duplicates, so a keyword named twice, or in both lists, makes the comparison
  // with the table fail.
  std::multiset<std::string> listed;
  for (const auto& k : SplitAtBlanks(StandardGroupList)) listed.insert(k);
  EXPECT_EQ(listed.size(), 47u);
  for (const auto& k : SplitAtBlanks(StandAloneGroupList)) listed.insert(k);
  const std::multiset<std::string> table(kParameterKeywords.begin(), kParameterKeywords.end());
  EXPECT_EQ(listed, table);
  EXPECT_EQ(std::set<std::string>(table.begin(), table.end()).size(), 51u);
}

TEST(ParameterTable, SplitKeepsEmptyElementsBetweenBlanks) {
  EXPECT_EQ(SplitAtBlanks(""), std::vector<std::string>{});
  // Three blanks give four elements, two of them empty; only the empty string gives none.
  EXPECT_EQ(SplitAtBlanks("KX  1 "), (std::vector<std::string>{"KX", "", "1", ""}));
  EXPECT_EQ(SplitAtBlanks(" "), (std::vector<std::string>{"", ""}));
}

// One line stored into a fresh table, then what the group holds and which line
// writes it back.
TEST(ParameterTable, LinesAreStoredAndJoinedBackAsTheDriveSpelledThem) {
  const struct {
    const char* line;
    const char* keyword;
    ParameterGroup stored;  // empty: the table keeps nothing
    const char* joined;
  } cases[] = {
      {"", "KX", {}, ""},
      {"kx 1 2 3", "KX", {"kx", "1", "2", "3"}, "kx 1 2 3\r"},
      {"KX  1", "KX", {"KX", "", "1"}, "KX\r"},
      {" KX 1", "KX", {}, ""},
      {"ABC 1 2", "ABC", {}, ""},
      {"KX1 2", "KX", {}, ""},
      {"KX 1 2\r\n", "KX", {"KX", "1", "2\r\n"}, "KX 1 2\r\n\r"},
      {"NN0 12 -3", "NN0", {"NN0", "12", "-3"}, "NN0 12 -3\r"},
      {"fa 100 1", "FA", {"fa", "100", "1"}, "fa 100 1\r"},
      {"KX 10 2 0  5", "KX", {"KX", "10", "2", "0", "", "5"}, "KX 10 2 0\r"},
  };
  for (const auto& c : cases) {
    ParameterTable table;
    table.AllCommand_String_Analysis(c.line);
    const ParameterGroup* group = table.Find(c.keyword);
    if (group) {
      EXPECT_EQ(*group, c.stored) << '"' << c.line << '"';
    }
    // Joining stops at the first empty element, so the 5 after the double blank in "KX 10 2 0  5"
    // is stored but not written back.
    EXPECT_EQ(table.Combine_CommandString(c.keyword), c.joined) << '"' << c.line << '"';
  }
}

TEST(ParameterTable, ALaterLineReplacesTheWholeGroupAndOthersStay) {
  ParameterTable table;
  table.AllCommand_String_Analysis("KX 10 2 0 7 8");
  table.AllCommand_String_Analysis("KY 5 5 5");
  table.AllCommand_String_Analysis("KX 11");
  // Two elements remain of six: a shorter line leaves none of the former values behind.
  EXPECT_EQ(*table.Find("KX"), (ParameterGroup{"KX", "11"}));
  EXPECT_EQ(table.Combine_CommandString("ky"), "KY 5 5 5\r");
  EXPECT_EQ(table.Combine_CommandString("KF"), "");  // never filled
}

}  // namespace
}  // namespace drivara2
