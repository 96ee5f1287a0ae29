/*
 * Tests the parser that takes a capture block byte by byte: a four-byte header, the counted data,
 * then an end mark. Block builds the input and Feed drives the parser until it reports something
 * other than kContinue. Each test prepares a fresh state and checks both the result and the fields
 * left behind.
 */
#include "drive_link/capture_block.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace drivara2 {
namespace {

// The count goes low byte first: 300 is sent as 0x2C, 0x01. It is passed apart from the data, so a
// test can announce bytes it does not supply.
std::vector<std::uint8_t> Block(std::uint8_t marker, unsigned count, const std::vector<std::uint8_t>& data,
                                const std::string& tail) {
  // Built from one header array: growing a vector made of a four-byte
  // initializer list trips a false -Warray-bounds of GCC 12.
  const std::uint8_t header[] = {0x4F, marker, static_cast<std::uint8_t>(count & 0xFF),
                                 static_cast<std::uint8_t>(count >> 8)};
  std::vector<std::uint8_t> b(std::begin(header), std::end(header));
  b.reserve(b.size() + data.size() + tail.size());
  b.insert(b.end(), data.begin(), data.end());
  b.insert(b.end(), tail.begin(), tail.end());
  return b;
}

// Feeds bytes until the block ends; returns how many were taken.
std::size_t Feed(CaptureDownloadState& s, const std::vector<std::uint8_t>& bytes,
                 CaptureByteResult* last = nullptr) {
  // The byte that ends the block is included in the returned number; if the input runs out first,
  // the result stays kContinue.
  std::size_t i = 0;
  CaptureByteResult r = CaptureByteResult::kContinue;
  while (i < bytes.size() && r == CaptureByteResult::kContinue) r = TakeCaptureByte(s, bytes[i++]);
  if (last) *last = r;
  return i;
}

TEST(CaptureBlock, EightDataBytesAreStoredFromIndexOne) {
  CaptureDownloadState s;
  s.Prepare();
  const std::vector<std::uint8_t> data{1, 2, 3, 4, 5, 6, 7, 8};
  CaptureByteResult r;
  const auto block = Block(0x00, 8, data, "\r\n>");
  // All 15 bytes are taken: 4 of header, 8 of data and 3 of end mark.
  EXPECT_EQ(Feed(s, block, &r), block.size());
  EXPECT_EQ(r, CaptureByteResult::kComplete);
  EXPECT_EQ(s.ByteCount, 8);
  EXPECT_EQ(s.BytesReceived, 8);
  EXPECT_EQ(s.BlockComplete, -1);
  EXPECT_EQ(s.BlockError, 0);
  for (int k = 1; k <= 8; ++k) EXPECT_EQ(s.CaptureBytes[k], k);
}

TEST(CaptureBlock, ABadMarkerFailsAtOnceAndStays) {
  CaptureDownloadState s;
  s.Prepare();
  CaptureByteResult r;
  // Parsing stops at the marker, the second byte, so the count is never read.
  EXPECT_EQ(Feed(s, Block(0x01, 8, {}, ""), &r), 2u);
  EXPECT_EQ(r, CaptureByteResult::kBadMarker);
  EXPECT_EQ(s.BlockError, -1);
  EXPECT_EQ(s.ParseStep, 2);
  EXPECT_EQ(s.BlockComplete, 0);
}

TEST(CaptureBlock, TheEndMarkIsTheFirstCrLfPromptAfterTheData) {
  // Stray bytes before the mark are skipped, and a repeated CR can still begin it. The three
  // characters must be adjacent, so "\r\nx>" does not complete.
  const struct {
    std::string tail;
    bool completes;
  } cases[] = {
      {"\r\n>", true},       {"\rx\r\n>", true}, {"\r\r\n>", true}, {"xyz\r\n>", true},
      {"\r\nx>", false},     {"\n\r>", false},   {"\r>", false},    {">", false},
      {"\r\n\r\n>", true},
  };
  for (const auto& c : cases) {
    CaptureDownloadState s;
    s.Prepare();
    CaptureByteResult r;
    // The data is itself CR LF, so the tail ">" would complete the block if matching began inside
    // the data.
    const auto block = Block(0x00, 2, {'\r', '\n'}, c.tail);
    const std::size_t taken = Feed(s, block, &r);
    EXPECT_EQ(r == CaptureByteResult::kComplete, c.completes) << "tail " << c.tail.size();
    if (c.completes) {
      EXPECT_EQ(taken, block.size());
    }
  }
}

TEST(CaptureBlock, DataThatLooksLikeAnEndMarkIsStillData) {
  CaptureDownloadState s;
  s.Prepare();
  CaptureByteResult r;
  // The data holds two full end marks, yet the count of 6 decides where the data ends.
  Feed(s, Block(0x00, 6, {'\r', '\n', '>', '\r', '\n', '>'}, "\r\n>"), &r);
  EXPECT_EQ(r, CaptureByteResult::kComplete);
  EXPECT_EQ(s.BytesReceived, 6);
  EXPECT_EQ(s.CaptureBytes[3], '>');
}

TEST(CaptureBlock, BytesBeyondTheStoreAreCountedNotStored) {
  // 32000 just fills the store, 32001 is the first count beyond it, and 65535 is the largest that
  // two bytes can carry.
  for (unsigned count : {32000u, 32001u, 40000u, 65535u}) {
    CaptureDownloadState s;
    s.Prepare();
    // A fill value makes a write to the unused index 0 visible.
    s.CaptureBytes.fill(0xEE);
    std::vector<std::uint8_t> data(count);
    for (unsigned i = 0; i < count; ++i) data[i] = static_cast<std::uint8_t>(i % 251);
    CaptureByteResult r;
    Feed(s, Block(0x00, count, data, "\r\n>"), &r);
    EXPECT_EQ(r, CaptureByteResult::kComplete) << count;
    EXPECT_EQ(s.ByteCount, static_cast<std::int32_t>(count));
    EXPECT_EQ(s.BytesReceived, static_cast<std::int32_t>(count));
    EXPECT_EQ(s.CaptureBytes[0], 0xEE) << "index 0 is not used";
    EXPECT_EQ(s.CaptureBytes[1], 0);
    // Data byte i lands at index i + 1, so the last stored one is data[31999], which is 122.
    EXPECT_EQ(s.CaptureBytes[32000], 31999 % 251);
  }
}

TEST(CaptureBlock, ACountOfZeroCompletesAtItsEndMark) {
  CaptureDownloadState s;
  s.Prepare();
  CaptureByteResult r;
  // Four header bytes and three of the end mark make 7; no data byte is awaited.
  EXPECT_EQ(Feed(s, Block(0x00, 0, {}, "\r\n>"), &r), 7u);
  EXPECT_EQ(r, CaptureByteResult::kComplete);
  EXPECT_EQ(s.BytesReceived, 0);
}

TEST(CaptureBlock, OnlyDataBytesResetTheWatchdog) {
  CaptureDownloadState s;
  s.Prepare();
  const auto block = Block(0x00, 1, {9}, "\r\n>");
  for (std::size_t i = 0; i < block.size(); ++i) {
    s.WatchdogTicks = 3;
    TakeCaptureByte(s, block[i]);
    // Bytes 0 to 3 are the header, so index 4 is the single data byte; the end mark leaves the
    // ticks at 3.
    EXPECT_EQ(s.WatchdogTicks, i == 4 ? 0 : 3) << "byte " << i;
  }
}

}  // namespace
}  // namespace drivara2
