/*
 * Checks ProfileText in memory, without touching a file. Two tables drive the lookups and the
 * changes: a Get case names the value expected from a text, a Set case the whole text expected
 * after one change. The remaining tests cover refused names and values, odd texts that must still
 * read back after a change, and a profile built up from nothing. Texts are compared byte for byte,
 * so a stray change to a line end or a byte-order mark fails the test.
 */
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "platform/private_profile.h"

namespace {

using platform::profile::ProfileText;

// In expected, nullopt stands for a missing section or key, while an empty string is a key that is
// there with no value. The output operator makes a failure print the case name instead of the raw
// members.
struct GetCase {
  const char* name;
  const char* text;
  const char* section;
  const char* key;
  std::optional<std::string> expected;
  friend std::ostream& operator<<(std::ostream& os, const GetCase& c) { return os << c.name; }
};

class ProfileGet : public testing::TestWithParam<GetCase> {};

TEST_P(ProfileGet, FindsTheFirstMatchingKeyOfTheFirstMatchingSection) {
  const auto& c = GetParam();
  EXPECT_EQ(ProfileText(c.text).Get(c.section, c.key), c.expected);
}

// Some results follow from small steps in the parser. KeyOf splits at the first '=', so "k=a=b"
// gives "a=b". A header without ']' takes the rest of its line as the name, after Content has
// dropped the carriage returns, so "[S\r\r" is section S. FindSection stops at the first match, so
// a key that stands only in a second section of the same name is not found. The last argument
// turns the case name into the test name, which must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProfileGet,
    testing::Values(
        GetCase{"EmptyText", "", "Parameter", "MaxSpeed", std::nullopt},
        GetCase{"MissingSection", "[Other]\nMaxSpeed=1\n", "Parameter", "MaxSpeed", std::nullopt},
        GetCase{"MissingKey", "[Parameter]\nAccTime=200\n", "Parameter", "MaxSpeed", std::nullopt},
        GetCase{"CaseOfNamesIgnored", "[PARAMETER]\nmaxspeed=7\n", "Parameter", "MaxSpeed", "7"},
        GetCase{"FirstKeyWins", "[P]\nk=1\nK=2\n", "P", "k", "1"},
        GetCase{"FirstSectionWins", "[P]\nk=1\n[p]\nk=2\n", "P", "k", "1"},
        GetCase{"LaterSectionOfSameNameUnseen", "[P]\na=1\n[p]\nk=2\n", "P", "k", std::nullopt},
        GetCase{"KeyOfAnotherSectionUnseen", "[A]\nk=1\n[B]\nx=2\n", "B", "k", std::nullopt},
        GetCase{"KeyBeforeAnySectionUnseen", "k=1\n[P]\n", "P", "k", std::nullopt},
        GetCase{"BlanksAroundNamesAndValue", " [ P ] \n\t k \t= 5 \n", "P", "k", "5"},
        GetCase{"EnclosingQuotesRemoved", "[P]\nk=\"a b\"\n", "P", "k", "a b"},
        GetCase{"EmptyValueIsNotMissing", "[P]\nk=\n", "P", "k", ""},
        GetCase{"ValueMayHoldEquals", "[P]\nk=a=b\n", "P", "k", "a=b"},
        GetCase{"CommentIsNoKey", "[P]\n;k=1\n", "P", "k", std::nullopt},
        GetCase{"LineWithoutEqualsIsNoKey", "[P]\nk\n", "P", "k", std::nullopt},
        GetCase{"ParenthesesInKey", "[P]\nHighLimit(0)=100000\n", "P", "highlimit(0)", "100000"},
        GetCase{"CrLfLineEnds", "[P]\r\nk=3\r\n", "P", "k", "3"},
        GetCase{"ByteOrderMark", "\xEF\xBB\xBF[P]\nk=4\n", "P", "k", "4"},
        GetCase{"NoFinalLineEnd", "[P]\nk=9", "P", "k", "9"},
        GetCase{"CarriageReturnsBeforeTheLineEndAreNoValue", "[S]\nk=v\r\r\n", "S", "k", "v"},
        GetCase{"HeaderWithoutBracketEndsAtItsLineEnd", "[S\r\r\nk=v\n", "S", "k", "v"}),
    [](const auto& info) { return std::string(info.param.name); });

// Both before and after are whole texts, so a change to any other line shows up too.
struct SetCase {
  const char* name;
  const char* before;
  const char* section;
  const char* key;
  const char* value;
  const char* after;
  friend std::ostream& operator<<(std::ostream& os, const SetCase& c) { return os << c.name; }
};

class ProfileSet : public testing::TestWithParam<SetCase> {};

TEST_P(ProfileSet, ChangesOnlyTheLineOfTheKey) {
  const auto& c = GetParam();
  ProfileText profile(c.before);
  ASSERT_FALSE(profile.Set(c.section, c.key, c.value));
  EXPECT_EQ(profile.Text(), c.after);
}

// A replaced line is rebuilt from the trimmed key, so "  MaxSpeed = 1" becomes "MaxSpeed=2": the
// file's spelling stays, the blanks go. A new key follows the last line of the section that is not
// blank, which puts z=5 between a=1 and the empty line before [Q]. In the last case the first line
// sets CR LF for the text, so the unfinished "a=1" gets "\r\n" before "b=2\r\n" is added.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProfileSet,
    testing::Values(
        SetCase{"ReplacesInPlace", "[P]\na=1\nb=2\nc=3\n", "P", "b", "9", "[P]\na=1\nb=9\nc=3\n"},
        SetCase{"ReplaceKeepsTheFileSpelling", "[P]\n  MaxSpeed = 1\n", "p", "MAXSPEED", "2", "[P]\nMaxSpeed=2\n"},
        SetCase{"ReplacesTheFirstOfTwo", "[P]\nk=1\nk=2\n", "P", "k", "3", "[P]\nk=3\nk=2\n"},
        SetCase{"AppendsAtEndOfSectionBeforeBlankLines", "[P]\na=1\n\n[Q]\nx=1\n", "P", "z", "5",
                "[P]\na=1\nz=5\n\n[Q]\nx=1\n"},
        SetCase{"AppendsIntoEmptySection", "[P]\n[Q]\n", "P", "z", "5", "[P]\nz=5\n[Q]\n"},
        SetCase{"WritesIntoTheFirstOfTwoSections", "[P]\na=1\n[P]\nz=1\n", "P", "z", "5",
                "[P]\na=1\nz=5\n[P]\nz=1\n"},
        SetCase{"CreatesMissingSectionAtEnd", "[Q]\nx=1\n", "P", "z", "5", "[Q]\nx=1\n[P]\nz=5\n"},
        SetCase{"CreatesSectionInEmptyText", "", "Parameter", "MaxSpeed", "50000", "[Parameter]\nMaxSpeed=50000\n"},
        SetCase{"KeepsCommentsAndFreeLines", "; saved\n[P]\nfree text\n;a=0\na=1\n\n", "P", "a", "2",
                "; saved\n[P]\nfree text\n;a=0\na=2\n\n"},
        SetCase{"KeepsCrLfLineEnds", "[P]\r\na=1\r\n", "P", "b", "2", "[P]\r\na=1\r\nb=2\r\n"},
        SetCase{"KeepsByteOrderMark", "\xEF\xBB\xBF[P]\na=1\n", "P", "a", "2", "\xEF\xBB\xBF[P]\na=2\n"},
        SetCase{"EmptyValue", "[P]\na=1\n", "P", "a", "", "[P]\na=\n"},
        // Lines not changed are written back byte for byte; a changed key line
        // keeps its own line end.
        SetCase{"OtherLinesKeepStrayCarriageReturns", "[S]\nk=v\r\r\nm=1\n", "S", "m", "2",
                "[S]\nk=v\r\r\nm=2\n"},
        SetCase{"ChangedLineKeepsItsLineEnd", "[S]\nk=v\r\r\n", "S", "k", "w", "[S]\nk=w\r\r\n"},
        SetCase{"MixedLineEndsKept", "[P]\r\na=1\nb=2\r\n", "P", "b", "3", "[P]\r\na=1\nb=3\r\n"},
        SetCase{"NoFinalLineEndKeptWhenNothingFollows", "[P]\na=1", "P", "a", "2", "[P]\na=2"},
        SetCase{"LastLineGetsALineEndBeforeANewOne", "[P]\r\na=1", "P", "b", "2", "[P]\r\na=1\r\nb=2\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ProfileSetRefused, NamesAndValuesThatWouldNotReadBackLeaveTheTextAlone) {
  struct Refused {
    const char* section;
    const char* key;
    const char* value;
  };
  // Each entry breaks one rule of Set. A key such as ";k" would read back as a comment, "[k" as a
  // section header, and "k=v" as key k with a value starting with "v=".
  const Refused cases[] = {
      {"", "k", "1"},      {"P", "", "1"},     {"P]x", "k", "1"},  {"P", "k=v", "1"}, {"P", "k", "1\n[Q]"},
      {"P", "k\r", "1"},   {"P\n", "k", "1"},  {" P", "k", "1"},   {"P", "k ", "1"},  {"P", ";k", "1"},
      {"P", "[k", "1"},
  };
  // The text already holds k=0 under [P], so a value wrongly accepted for that key would show as a
  // changed line.
  const std::string before = "[P]\nk=0\n";
  for (const auto& c : cases) {
    ProfileText profile(before);
    EXPECT_EQ(profile.Set(c.section, c.key, c.value), std::errc::invalid_argument)
        << "section '" << c.section << "' key '" << c.key << "' value '" << c.value << "'";
    EXPECT_EQ(profile.Text(), before);
  }
}

// A write is never lost: whatever the text held, a key set reads back after
// the text is written and read again, and so does every key it had.
TEST(ProfileText, ASetReadsBackFromTheTextItWrites) {
  // These texts hold headers without a closing bracket, stray carriage returns, last lines without
  // a line end, a byte-order mark, a key before any section, and a section that appears twice in
  // different case.
  const char* texts[] = {
      "",          "[S\r\r",          "[S",           "[S]\nk=v\r\r\n", "[S]\r",  "[S]\r\r\nk=1",
      "\r\r",      "[T]\nk=1\r",      "[S]\n[S\r\n",  "\xEF\xBB\xBF[S",   "k=1\r\r", "[s]\r\n\r\n[S]\nk=0\n",
  };
  for (const char* text : texts) {
    // "k" replaces a line where the first section S already has that key; "new" is in none of the
    // texts, so it takes the insert path.
    for (const char* key : {"k", "new"}) {
      ProfileText profile(text);
      // Only the text with a [T] section gives a value here; for the others the later check makes
      // sure that no such key has appeared.
      const auto before = ProfileText(text).Get("T", "k");
      ASSERT_FALSE(profile.Set("S", key, "value")) << testing::PrintToString(text);
      const ProfileText reread(profile.Text());
      EXPECT_EQ(reread.Get("S", key), "value") << testing::PrintToString(text) << " " << key;
      EXPECT_EQ(reread.Get("T", "k"), before) << testing::PrintToString(text);
      // Parsing the written text and writing it again must give the same bytes.
      EXPECT_EQ(reread.Text(), profile.Text());
    }
  }
}

TEST(ProfileText, WrittenKeysReadBackAndKeepTheirOrder) {
  ProfileText profile;
  // The first Set creates the section; each later one goes in after its last line that is not
  // blank, so the keys keep the order of the calls.
  for (int i = 0; i < 4; ++i) {
    ASSERT_FALSE(profile.Set("Parameter", "HighLimit(" + std::to_string(i) + ")", std::to_string(100000 + i)));
  }
  // Section and key differ from the stored names only in case, so this must replace the third
  // entry and keep its spelling, not add a fifth.
  ASSERT_FALSE(profile.Set("parameter", "highlimit(2)", "1234567890"));
  EXPECT_EQ(profile.Text(),
            "[Parameter]\nHighLimit(0)=100000\nHighLimit(1)=100001\nHighLimit(2)=1234567890\nHighLimit(3)=100003\n");
  EXPECT_EQ(ProfileText(profile.Text()).Get("Parameter", "HighLimit(2)", "0"), "1234567890");
  // LowLimit(2) was never set, so the default comes back unchanged.
  EXPECT_EQ(ProfileText(profile.Text()).Get("Parameter", "LowLimit(2)", "-100000"), "-100000");
}

}  // namespace
