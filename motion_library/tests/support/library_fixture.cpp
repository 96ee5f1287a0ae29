/*
 * Builds the library afresh around each test and gives tests short ways to open it, queue commands
 * and step it. SetUp clears the library state before the fake card, interpolators and message sink
 * go in; TearDown closes the system while the card is still installed. Queued commands then
 * advance as RunUntilStopped ticks the card.
 */
#include "library_fixture.h"

#include "interpolators.h"
#include "motion_control.h"
#include "platform/message_sink.h"
#include "queues.h"

namespace qmx::test {

void LibraryTest::SetUp() {
  ResetLibraryStateForTests();
  card.Install();
  InstallInterpolators(&moves);
  platform::SetMessageSink(
      [this](const std::string& caption, const std::string& text) { messages.push_back(caption + "|" + text); });
}

void LibraryTest::TearDown() {
  QMX_CloseSystem();
  platform::SetMessageSink({});
  card.Uninstall();
  ResetLibraryStateForTests();
}

std::int32_t LibraryTest::Open(std::uint16_t cardType, std::vector<int> channels, std::int32_t periodMs) {
  // A short list is padded with unused axes, so {0, 1} becomes 0, 1, -1, -1, -1, -1; entries past
  // the sixth are dropped.
  channels.resize(6, -1);
  const std::int32_t group = QMX_CreateGroup(channels[0], channels[1], channels[2], channels[3], channels[4],
                                             channels[5], 0);
  if (group < 0) return group;
  CARD_CONFIG cards[1] = {{cardType, 0, 0, 0}};
  return QMX_InitSystem(periodMs, cards, 1);
}

std::int32_t LibraryTest::QueueLine(std::vector<double> target, double speed, int group) {
  IpoCommand record{};
  record.code = QMX_CMD_LINE;
  record.speed = speed;
  for (std::size_t i = 0; i < target.size() && i < 6; ++i) record.target[i] = target[i];
  return EnqueueMotionCommand(record, group);
}

std::int32_t LibraryTest::QueueDwell(double ms, int group) {
  IpoCommand record{};
  record.code = QMX_CMD_DWELL;
  // A dwell carries its milliseconds in the speed field.
  record.speed = ms;
  return EnqueueMotionCommand(record, group);
}

bool LibraryTest::RunUntilStopped(int group, unsigned limit) {
  for (unsigned n = 0; n < limit; ++n) {
    if (MotionStatus(group) == QMX_STOPPED) return true;
    Cycles(1);
  }
  // Catches a group that stopped in the very last cycle allowed.
  return MotionStatus(group) == QMX_STOPPED;
}

}  // namespace qmx::test
