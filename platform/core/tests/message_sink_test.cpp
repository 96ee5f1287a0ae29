/*
 * Tests where shown messages go: to an installed sink in call order, or to stderr when there is
 * none.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/message_sink.h"

namespace {

TEST(MessageSink, InstalledSinkReceivesCaptionAndTextInOrder) {
  std::vector<std::pair<std::string, std::string>> seen;
  platform::SetMessageSink([&](const std::string& c, const std::string& t) { seen.emplace_back(c, t); });
  platform::ShowMessage("Error", "first\n");
  platform::ShowMessage("Error", "second\n");
  // An empty function removes the sink; its lambda refers to the local `seen`, and the next test
  // needs the default back.
  platform::SetMessageSink({});
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], (std::pair<std::string, std::string>{"Error", "first\n"}));
  EXPECT_EQ(seen[1].second, "second\n");
}

TEST(MessageSink, DefaultWritesCaptionAndTextToStderr) {
  testing::internal::CaptureStderr();
  platform::ShowMessage("Error", "No cards found !\n");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "[Error] No cards found !\n");
}

}  // namespace
