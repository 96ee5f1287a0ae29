// The first apply on a bus without cards: the library's messages, then the
// program's own, the settings written, and the program ends with status 1.
#include "card_fixture.h"

namespace movanta_test {
namespace {

const bool kBus = UseBusConfig(MOVANTA_NO_CARD_INI);

TEST_F(CardTest, ABusWithoutCardsEndsTheProgramAfterTheMessagesWithTheFileWritten) {
  ASSERT_TRUE(kBus);
  form().SetText(movanta::BoxKind::HighLimit, 3, "77777");
  Apply();
  ASSERT_GE(messages_.Shown().size(), 2u);
  for (std::size_t i = 0; i + 1 < messages_.Shown().size(); ++i) {
    EXPECT_EQ(messages_.Shown()[i].caption, "Error") << "the libraries' messages come first";
  }
  EXPECT_NE(messages_.Shown().back().text.find("QMX_InitSystem returned"), std::string::npos);
  EXPECT_EQ(end_status_, 1);
  EXPECT_FALSE(program().SystemStarted());
  EXPECT_NE(FileText(SettingsFile()).find("HighLimit(3)=77777\n"), std::string::npos);
}

}  // namespace
}  // namespace movanta_test
