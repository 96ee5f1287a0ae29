// The collection page's boxes, the drive's reply lines in chunks split
// anywhere, the terminal box and the items of a file sent by Load File.
#include <gtest/gtest.h>

#include <sstream>

#include "halvesto/collection_inputs.h"
#include "halvesto/list_items.h"
#include "halvesto/reply_lines.h"
#include "platform/terminal_text.h"

namespace halvesto {
namespace {

TEST(CollectionInputs, StepNumberRoundsToEvenAndStaysWithinSixteenBits) {
  const struct {
    const char* text;
    std::optional<int> steps;
  } cases[] = {
      {"3", 3},          {"2.5", 2},        {"3.5", 4},         {"0.4", 0},       {"0.5", 0},
      {"1.5", 2},        {"16383", 16383},  {"16383.4", 16383}, {"16383.5", {}},  {"16384", {}},
      {"007", 7},        {"5.", 5},         {".5", 0},          {"", {}},         {".", {}},
      {"-1", {}},        {"+3", {}},        {"1e3", {}},        {"1.2.3", {}},    {" 3", {}},
      {"3\n", {}},       {"3 gs", {}},      {"99999999999999999999999999", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(StepCountOf(c.text), c.steps) << '"' << c.text << '"';
}

TEST(CollectionInputs, OnlyPlainDecimalsStartARun) {
  const CollectionInputs good{"100", "200", "50", "3"};
  EXPECT_TRUE(InputsAccepted(good));
  const struct {
    CollectionInputs inputs;
    bool accepted;
  } cases[] = {
      {{"0", "0", "0.5", "0.4"}, true},   // N = 0: points 0 and 1 only
      {{"", "200", "50", "3"}, false},    // no start position
      {{"100", "200", "0", "3"}, false},  // step must be above 0
      {{"100", "200", "50", "0"}, false},
      {{"100", "200", "50", "16384"}, false},
      {{"-100", "200", "50", "3"}, false},
      {{"100", "200 0\ngs", "50", "3"}, false},  // no words or line ends into a command
      {{"100", "200", "50\r", "3"}, false},
      {{"100", "200", "5e1", "3"}, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(InputsAccepted(c.inputs), c.accepted)
        << c.inputs.start_x << '|' << c.inputs.start_y << '|' << c.inputs.step << '|' << c.inputs.step_count;
}

TEST(CollectionInputs, StepCommandsOfEitherAxis) {
  EXPECT_EQ(StepCommand(Axis::kX, "50"), "pr 50 0\n");
  EXPECT_EQ(StepCommand(Axis::kX, "-50"), "pr -50 0\n");
  EXPECT_EQ(StepCommand(Axis::kY, "50"), "pr  0 50\n");
  EXPECT_EQ(StepCommand(Axis::kY, "-50"), "pr  0 -50\n");
}

// Feeds the text once whole, once one byte at a time and once split at each
// place, and requires the same answer every time.
template <class Catcher, class Result>
void ExpectSameForEverySplit(const std::function<void(Catcher&)>& begin, const std::string& text,
                             const Result& expected) {
  const auto feed_all = [&](const std::vector<std::string>& chunks) {
    Catcher catcher;
    begin(catcher);
    Result got{};
    for (const std::string& chunk : chunks)
      if (auto r = catcher.Feed(chunk); r && !got) got = r;
    return got;
  };
  EXPECT_EQ(feed_all({text}), expected) << "whole: " << text;
  std::vector<std::string> bytes;
  for (char c : text) bytes.emplace_back(1, c);
  EXPECT_EQ(feed_all(bytes), expected) << "bytewise: " << text;
  for (std::size_t at = 1; at < text.size(); ++at)
    EXPECT_EQ(feed_all({text.substr(0, at), text.substr(at)}), expected) << "split at " << at << ": " << text;
}

TEST(ReplyLines, TheFaLineIsTheFirstLineOfFaAndNumbers) {
  const struct {
    const char* received;
    std::optional<std::string> saved;
  } cases[] = {
      {"fa 250 3\r\n>", "fa 250 3\r\n"},
      {">fa 100 1\r\n>", "fa 100 1\r\n"},             // a prompt before the echo
      {"fa 250 3\n", "fa 250 3\n"},                   // a lone LF ends the line
      {"fault 7\r\nfa 1.5 -2\r\n>", "fa 1.5 -2\r\n"},  // an alarm line holding "fa" is no reply
      {"ALARM fa\r\nfa 9 9\r\n", "fa 9 9\r\n"},
      {"fa?\r\n>", std::nullopt},
      {"fa\r\n>", std::nullopt},
      {"fa 100 x\r\n>", std::nullopt},
      {"fa 100 1", std::nullopt},  // no line end yet
  };
  for (const auto& c : cases)
    ExpectSameForEverySplit<FaLineCatcher, std::optional<std::string>>([](FaLineCatcher&) {}, c.received, c.saved);
}

TEST(ReplyLines, AChannelReplyGivesItsFirstThreeWords) {
  using Words = std::array<std::string, 3>;
  const struct {
    int channel;
    const char* received;
    std::optional<Words> words;
  } cases[] = {
      {2, "nn2 123 -45\r\n>", Words{"nn2", "123", "-45"}},
      {4, "nn4 10  20\r\n>", Words{"nn4", "10", ""}},  // two blanks give an empty word
      {1, "nn1 5\n>", Words{"nn1", "5", ""}},           // fewer words leave columns empty
      {3, "nn3\r\n>", Words{"nn3", "", ""}},
      {0, ">nn0 12 0.98\r\n>", Words{"nn0", "12", "0.98"}},
      {3, "nn2 1 2\r\nnn3 4 5 6\r\n>", Words{"nn3", "4", "5"}},  // a stale reply of another channel
      {5, "nn5?\r\n>", std::nullopt},
      {5, "nn5 1 2", std::nullopt},
  };
  for (const auto& c : cases)
    ExpectSameForEverySplit<ChannelReplyCatcher, std::optional<Words>>(
        [&](ChannelReplyCatcher& catcher) { catcher.Begin(c.channel); }, c.received, c.words);
}

TEST(ReplyLines, AnEndlessLineCannotGrowTheBuffer) {
  ChannelReplyCatcher catcher;
  catcher.Begin(0);
  const std::string noise(LineSplitter::kLongestLine * 3, 'x');
  EXPECT_FALSE(catcher.Feed(noise));
  EXPECT_EQ(catcher.Feed("\r\nnn0 1 2\r\n"), (std::array<std::string, 3>{"nn0", "1", "2"}));
}

// A line longer than the reader takes is dropped whole: no tail of it is a
// reply, neither an nn reply nor an fa line the tool would send back.
TEST(ReplyLines, NoPartOfAnOverlongLineIsAReply) {
  using Words = std::array<std::string, 3>;
  const std::string overlong(LineSplitter::kLongestLine, 'x');
  const struct {
    std::vector<std::string> chunks;
    std::optional<Words> words;
  } cases[] = {
      {{overlong + "nn0 11 22\r\n"}, std::nullopt},
      {{overlong, "nn0 11 22\r\n"}, std::nullopt},
      {{overlong + "nn0 11 22\r\nnn0 1 2\r\n"}, Words{"nn0", "1", "2"}},  // the next line counts again
      {{"nn0 1 2 " + std::string(LineSplitter::kLongestLine - 8, 'y') + "\n"}, Words{"nn0", "1", "2"}},  // longest
  };
  for (const auto& c : cases) {
    ChannelReplyCatcher catcher;
    catcher.Begin(0);
    std::optional<Words> words;
    for (const std::string& chunk : c.chunks)
      if (!words) words = catcher.Feed(chunk);
    EXPECT_EQ(words, c.words) << c.chunks.size() << " chunks";
  }
  FaLineCatcher fa;
  EXPECT_EQ(fa.Feed(overlong + "fa 5 5\r\n"), std::nullopt);
  EXPECT_EQ(fa.Feed("fa 250 3\r\n"), "fa 250 3\r\n");
}

TEST(AppendToTerminal, ChunksSplitAnywhereShowTheSameText) {
  const struct {
    const char* before;
    std::vector<std::string> chunks;
    const char* after;
  } cases[] = {
      {"", {"AB\bC\r\n"}, "AC\r\n"},
      {"", {"A", "B\b", "C\r", "\n"}, "AC\r\n"},
      {"", {"AB", "\bC\r\n"}, "AC\r\n"},            // a leading backspace replaces the last character
      {"xyz", {"\b\bQ"}, "xyQ"},                    // the second selects the same character again
      {"", {"nn0 12 0.98\n", ">"}, "nn0 12 0.98>"},  // a lone LF adds no line
      {"", {"nn0 1\r", "\n>"}, "nn0 1\r\n>"},
  };
  for (const auto& c : cases) {
    platform::TerminalTextBox box{c.before};
    for (const std::string& chunk : c.chunks) platform::AppendTerminalText(box, chunk);
    EXPECT_EQ(box.Text, c.after) << c.before;
  }
}

TEST(ListInputItems, ItemsEndAtCommasAndLineEnds) {
  const struct {
    const char* text;
    std::vector<std::string> items;
  } cases[] = {
      {"TOA 2 \r\n12\r\n13\r\n\r\r\n", {"TOA 2", "12", "13"}},
      {"a,b\nc", {"a", "b", "c"}},
      {"  \"x, y\" , z\r\n", {"x, y", "z"}},
      {"a,,b\r\n", {"a", "", "b"}},
      {"\r\n\r\n", {}},
      {"", {}},
      {"\"open", {"open"}},
      // A missing closing quote ends the item at its line's end: no line end
      // goes to the drive inside an item.
      {"\"pa 1 2\r\nfa 5 5\r\n", {"pa 1 2", "fa 5 5"}},
      {"\"a, b\nc", {"a, b", "c"}},
  };
  for (const auto& c : cases) EXPECT_EQ(ListInputItems(c.text), c.items) << c.text;
}

// The file is read as it is sent: an item takes no more of it than itself.
TEST(ListInputItems, TheReaderTakesTheTextAsItGoes) {
  auto text = std::make_unique<std::istringstream>("a,b\r\n" + std::string(1 << 20, 'x') + "\r\n");
  std::istringstream& stream = *text;
  ListItemReader reader(std::move(text));
  EXPECT_EQ(reader.Next(), "a");
  EXPECT_EQ(reader.Next(), "b");
  EXPECT_LT(stream.tellg(), 16);
  EXPECT_EQ(reader.Next(), std::nullopt);  // longer than any command
  EXPECT_EQ(reader.Failure(), "an item is longer than 4096 characters");
  EXPECT_LT(stream.tellg(), 5000);
}

}  // namespace
}  // namespace halvesto
