/*
 * Compares a block request with the same bytes written register by register, then checks which
 * addresses answer and how requests fail. The first test drives both ports from one counter that
 * rises with each log entry, so their times are strictly ordered.
 */
#include "parallel_port_sim/simulated_parallel_port.h"

#include <gtest/gtest.h>

#include "platform/parallel/lpt_encoding.h"

namespace parallel_port_sim {
namespace {

TEST(SimulatedParallelPort, ABlockClocksOutWhatWritingTheRegistersWould) {
  std::uint64_t now = 0;
  SimulatedParallelPort by_block([&] { return now++; });
  SimulatedParallelPort by_register([&] { return now++; });
  const std::vector<std::uint8_t> image{1, 2, 3, 4, 5, 6, 7};
  ASSERT_TRUE(by_block.SendBlock(image));
  for (const std::uint8_t b : platform::parallel::EncodeBlock(image)) by_register.WriteRegister(0x378, b);
  by_register.WriteRegister(0x378, platform::parallel::kIdleByte);
  EXPECT_EQ(by_block.DataBytes(), by_register.DataBytes());
  // The first byte is the lowest of its word, and the seven bytes leave the top byte of the second
  // word zero.
  EXPECT_EQ(by_block.Words(), (std::vector<std::uint32_t>{0x04030201u, 0x00070605u}));
  EXPECT_EQ(by_block.Blocks(), (std::vector<std::size_t>{7}));
  // The log is in time order.
  EXPECT_LT(by_block.Log().front().time_us, by_block.Log().back().time_us);
}

TEST(SimulatedParallelPort, AnswersOnlyAtItsThreeRegistersAndFailsOnRequest) {
  SimulatedParallelPort port;
  port.SetBase(0x278);
  port.SetStatus(0x5A);
  EXPECT_EQ(port.ReadRegister(0x279), 0x5Au);
  EXPECT_TRUE(port.WriteRegister(0x27A, 0xC4));
  EXPECT_EQ(port.ReadRegister(0x27A), 0xC4u);
  // The default base no longer answers once SetBase has moved the three registers to 0x278 to
  // 0x27A.
  EXPECT_FALSE(port.WriteRegister(0x378, 1));
  EXPECT_FALSE(port.ReadRegister(0x27B));
  EXPECT_FALSE(port.SendBlock({}));
  EXPECT_FALSE(port.SendBlock(std::vector<std::uint8_t>(4001)));

  port.FailAfter(1);
  EXPECT_TRUE(port.WriteRegister(0x278, 1));
  EXPECT_FALSE(port.WriteRegister(0x278, 2));
  EXPECT_FALSE(port.ReadRegister(0x279));
}

}  // namespace
}  // namespace parallel_port_sim
