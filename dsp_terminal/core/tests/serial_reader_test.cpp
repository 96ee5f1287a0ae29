/*
 * Feeds byte strings to a SerialReaderMachine as if each were one read from the port, and compares
 * the notifications it sends. The stream mixes terminal text with blocks, and an empty read stands
 * for a time-out in which nothing came. Recorder copies each notification and tracks whether the
 * reader is outside a block. Since the cuts between reads are arbitrary, one test compares only
 * what must not depend on them, while the others fix the exact order, progress counts and text
 * pieces for chosen cuts.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "comtera/serial_reader.h"

namespace comtera {
namespace {

// Takes the length from the array, so zero bytes inside the literal are kept; a string built from
// a plain pointer would end at the first one. The closing terminator is dropped.
template <std::size_t N>
std::string Bytes(const char (&literal)[N]) {
  return std::string(literal, N - 1);
}

struct Event {
  int code;
  std::string payload;  // code 0: the text; code 4: the block
  bool operator==(const Event&) const = default;
};

// Prints the size as well, because blocks may hold bytes that do not show in a failure message.
std::ostream& operator<<(std::ostream& os, const Event& e) {
  return os << "{" << e.code << ", \"" << e.payload << "\" (" << e.payload.size() << ")}";
}

struct Recorder {
  TransferShared shared;
  std::vector<Event> events;
  std::vector<long> remaining_at_progress;
  // The reader starts outside a block. This follows its latest report, while typing_refused_seen
  // stays true once set, so a block that began and ended within one feed can still be noticed.
  bool outside = true;
  bool typing_refused_seen = false;
  SerialReaderMachine reader{shared,
                             [this](const ThreadNotification& n) {
                               const int code = static_cast<int>(n.code);
                               if (n.code == NotificationCode::kProgress)
                                 remaining_at_progress.push_back(shared.progress_remaining);
                               std::string payload(n.text);
                               if (n.code == NotificationCode::kBlockComplete)
                                 payload.assign(n.block.begin(), n.block.end());
                               events.push_back({code, payload});
                             },
                             [this](bool is_outside) {
                               outside = is_outside;
                               if (!is_outside) typing_refused_seen = true;
                             }};

  void Read(const std::string& bytes) {
    reader.OnRead(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  }
  void Feed(const std::vector<std::string>& reads) {
    for (const auto& r : reads) Read(r);
  }
  // What does not depend on how the stream was cut into reads: all text
  // shown, and the starts, ends and blocks in order.
  std::string AllText() const {
    std::string t;
    for (const auto& e : events)
      if (e.code == 0) t += e.payload;
    return t;
  }
  // Progress (code 2) is left out because it comes once per read of data, and text (code 0)
  // because its pieces vary with the cuts.
  std::vector<Event> Milestones() const {
    std::vector<Event> m;
    for (const auto& e : events)
      if (e.code == 1 || e.code == 3 || e.code == 4) m.push_back(e);
    return m;
  }
};

struct StreamCase {
  const char* name;
  std::vector<std::string> reads;  // "" is a read that brings nothing
  std::string text;
  std::vector<Event> milestones;
  bool in_block_at_end = false;
};

// A block is a zero byte, a two-byte count with the low byte first, then that many bytes: 0 3 0 a
// b c carries abc. Its start (code 1) is sent only once the count is complete, so a stall before
// that gives an end without a start.
std::vector<StreamCase> StreamCases() {
  // 65535 is the largest count two bytes can hold.
  const std::string big(65535, '\x5A');
  return {
      {"text lines", {"AB\r\nC", "D\n", ""}, "AB\r\nCD\n", {}},
      {"a line without its end waits for the empty read", {"X>", ""}, "X>", {}},
      {"block with its text around", {Bytes("x\0\3\0abc\r\n>"), ""},
       "x\r\n>", {{1, ""}, {3, ""}, {4, "abc"}}},
      {"count 65535 and bytes beyond it",
       {Bytes("\0\xFF\xFF") + big + "tail\r\n", ""}, "tail\r\n", {{1, ""}, {3, ""}, {4, big}}},
      {"count 0 completes when its count is known", {Bytes("\0\0\0ok\r\n"), ""},
       "ok\r\n", {{1, ""}, {3, ""}, {4, ""}}},
      {"a stall drops the block and says it was cut", {Bytes("t\r\n\0\5\0ab"), "", "after\r\n", ""},
       "t\r\nafter\r\n", {{1, ""}, {3, "Graph block cut short: 2 of 5 bytes received"}}},
      {"a stall before the count", {Bytes("\0"), "", "z\n"}, "z\n",
       {{3, "Graph block cut short: its length did not arrive"}}},
      {"two blocks in one read", {Bytes("\0\2\0ab\0\1\0c>"), ""}, ">",
       {{1, ""}, {3, ""}, {4, "ab"}, {1, ""}, {3, ""}, {4, "c"}}},
      {"text between two blocks", {Bytes("\0\1\0aMID\r\n\0\1\0b"), ""}, "MID\r\n",
       {{1, ""}, {3, ""}, {4, "a"}, {1, ""}, {3, ""}, {4, "b"}}},
      {"block unfinished at the end", {Bytes("\0\4\0ab")}, "", {{1, ""}}, true},
  };
}

// Every way of cutting the stream's reads: whole, at each single position,
// and byte by byte, gives the same text, starts, ends and blocks.
TEST(SerialReader, StreamsCutAnywhereGiveTheSameTextAndBlocks) {
  for (const auto& c : StreamCases()) {
    SCOPED_TRACE(c.name);
    std::string joined;
    for (const auto& r : c.reads) joined += r;
    std::vector<std::vector<std::string>> feeds;
    feeds.push_back(c.reads);
    // Cut each non-empty read at every position (the largest case only byte by byte near its ends).
    for (std::size_t r = 0; r < c.reads.size(); ++r) {
      const std::string& read = c.reads[r];
      for (std::size_t at = 1; at < read.size(); ++at) {
        if (read.size() > 300 && at > 8 && at < read.size() - 8) continue;
        auto reads = c.reads;
        // The read is replaced by its first part and the rest is put right after it, so the empty
        // reads keep their places in the stream.
        reads[r] = read.substr(0, at);
        reads.insert(reads.begin() + static_cast<long>(r) + 1, read.substr(at));
        feeds.push_back(reads);
      }
    }
    std::vector<std::string> bytewise;
    for (const auto& r : c.reads) {
      // An empty read has to be passed on as it is: it means a stall, and a loop over its
      // characters would lose it.
      if (r.empty() || r.size() > 300) {
        bytewise.push_back(r);
        continue;
      }
      for (char ch : r) bytewise.emplace_back(1, ch);
    }
    feeds.push_back(bytewise);

    for (std::size_t f = 0; f < feeds.size(); ++f) {
      SCOPED_TRACE("feed " + std::to_string(f));
      Recorder rec;
      rec.Feed(feeds[f]);
      EXPECT_EQ(rec.AllText(), c.text);
      EXPECT_EQ(rec.Milestones(), c.milestones);
      EXPECT_EQ(rec.reader.InBlock(), c.in_block_at_end);
      EXPECT_EQ(rec.outside, !c.in_block_at_end);
      // Typing must have been refused in each case with a block, even one that stalled before its
      // count came.
      EXPECT_EQ(rec.typing_refused_seen, !c.milestones.empty());
      for (const auto& e : rec.events) EXPECT_TRUE(e.code != 0 || !e.payload.empty());
    }
  }
}

TEST(SerialReader, ExactOrderOfOneReadWithTextAndAWholeBlock) {
  Recorder rec;
  rec.Read(Bytes("x\0\3\0abc\r\n>"));
  // The start comes before the x that precedes the block in the stream. The text on both sides is
  // then handed over before the end and the block, and the final > goes too, although no line end
  // follows it.
  EXPECT_EQ(rec.events, (std::vector<Event>{{1, ""}, {0, "x"}, {0, "\r\n>"}, {3, ""}, {4, "abc"}}));
  EXPECT_EQ(rec.shared.progress_total, 3);
  EXPECT_EQ(rec.shared.progress_remaining, 3);  // data in the header's read is not counted down
}

TEST(SerialReader, CountStraddlingReadsAndProgressOverReads) {
  Recorder rec;
  // The count 5 is split over two reads. The xy that arrives with its high byte is not counted
  // down, so zw lowers 5 to 3 and the three bytes of the last read bring it to 0.
  rec.Feed({Bytes("ab\0"), Bytes("\x05"), Bytes("\0xy"), "zw", "q\r\n"});
  EXPECT_EQ(rec.events, (std::vector<Event>{{0, "ab"},
                                            {1, ""},
                                            {2, ""},
                                            {2, ""},
                                            {0, "\r\n"},
                                            {3, ""},
                                            {4, "xyzwq"}}));
  // Each read of data lowers the count by its whole size, text after the block included.
  EXPECT_EQ(rec.remaining_at_progress, (std::vector<long>{3, 0}));
}

TEST(SerialReader, ProgressCountsWholeReadsAndStopsAtZero) {
  Recorder rec;
  // The last read has six bytes with only 2 remaining; the count stops at 0 instead of going
  // negative.
  rec.Feed({Bytes("\0\6\0"), "ab", "cd", "ef>>>>"});
  EXPECT_EQ(rec.remaining_at_progress, (std::vector<long>{4, 2, 0}));
  EXPECT_EQ(rec.Milestones(), (std::vector<Event>{{1, ""}, {3, ""}, {4, "abcdef"}}));
  EXPECT_EQ(rec.events.back(), (Event{4, "abcdef"}));
  EXPECT_EQ(rec.AllText(), ">>>>");
}

TEST(SerialReader, PendingTextGoesAtItsLastLineEnd) {
  Recorder rec;
  rec.Feed({"a\rb\nc\rd"});
  // The text goes up to the \n, although a \r comes later; c\rd waits. The next read ends in \r,
  // and with no \n pending everything goes.
  EXPECT_EQ(rec.events, (std::vector<Event>{{0, "a\rb\n"}}));
  rec.Read("e\r");
  EXPECT_EQ(rec.events.back(), (Event{0, "c\rde\r"}));
  rec.Read("");
  EXPECT_EQ(rec.events.size(), 2u);  // nothing left to hand over
}

TEST(SerialReader, LongTextIsHandedOverInPiecesThatFitTheBuffer) {
  Recorder rec;
  // Twice the buffer size without a line end: the first piece is one short of the buffer, and the
  // remaining size + 1 characters need two more, the last sent by the empty read.
  const std::string line(kReceiveBufferSize * 2, 'w');
  rec.Feed({line, ""});
  ASSERT_EQ(rec.events.size(), 3u);
  EXPECT_EQ(rec.events[0].payload.size(), kReceiveBufferSize - 1);
  EXPECT_EQ(rec.AllText(), line);
}

}  // namespace
}  // namespace comtera
