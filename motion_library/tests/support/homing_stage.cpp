/*
 * Builds a simulated stage, configures the library to match it and runs homing on it in lockstep.
 * The fixture's members describe the sensors and limits, and Open turns them into card settings
 * and axis records before it starts the system, so a test must change them before calling Open.
 * RunHoming then advances the card until the library reports a result, while StageGeometry
 * supplies the mark positions to compare with.
 */
#include "homing_stage.h"

#include "exports_fixture.h"

#include "interpolators.h"
#include "library_state.h"
#include "platform/message_sink.h"

namespace qmx::test {

std::int64_t StageGeometry::MarkBeyond(std::int64_t from, int dir, int skip) {
  // Marks are 500 + k x 1000; step to the next one strictly beyond.
  auto floorDiv = [](std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); };
  // The division must round down, as C++ rounds toward zero: from 200, -300 / 1000 has to give -1,
  // so that the mark at -500 lies below it.
  std::int64_t k = floorDiv(from - kIndexOffset, kIndexPeriod);
  std::int64_t mark = kIndexOffset + k * kIndexPeriod;  // at or below `from`
  // From 6000 the mark below is 5500, so searching up gives 6500 and searching down 5500. Starting
  // exactly on 5500, the search down moves on to 4500, because the mark has to lie strictly
  // beyond.
  if (dir > 0) {
    mark += kIndexPeriod;
  } else if (mark == from) {
    mark -= kIndexPeriod;
  }
  return mark + dir * skip * kIndexPeriod;
}

void HomingStageTest::SetUp() {
  ResetLibraryStateForTests();
  InstallInterpolators(&moves);
  platform::SetMessageSink([](const std::string&, const std::string&) {});
}

void HomingStageTest::TearDown() {
  // The simulated card is torn down before the library state it worked with is reset.
  lib.reset();
  ResetLibraryStateForTests();
}

marvek_sim::AxisConfig HomingStageTest::Stage(std::int64_t start) const {
  using C = marvek_sim::Contact;
  marvek_sim::AxisConfig a;
  a.start_position = start;
  a.limit_minus = limitMinus;
  a.limit_plus = limitPlus;
  a.home_low = StageGeometry::kHomeLow;
  a.home_high = StageGeometry::kHomeHigh;
  a.index_offset = StageGeometry::kIndexOffset;
  a.index_period = indexPeriod;
  a.encoder_sign = encoderSign;
  const C contact = normallyClosed ? C::NormallyClosed : C::NormallyOpen;
  a.limit_minus_contact = a.limit_plus_contact = a.home_contact = contact;
  return a;
}

// Returns 0 on success, otherwise the code of the first library call that failed; later steps are
// then not run.
std::int32_t HomingStageTest::Open(const std::vector<HomeAxis>& axes, int threshold) {
  lib.emplace(qmx_testing::CardClock::kLockstep, [&](marvek_sim::BusConfig& config) {
    config.cards.assign(static_cast<std::size_t>(cardCount), marvek_sim::CardConfig{});
    // Every channel of card 0 first gets a default stage, which the listed axes then replace with
    // their own start.
    for (int ch = 0; ch < 6; ++ch) config.cards[0].axes[ch] = Stage(6000);
    for (const HomeAxis& a : axes) config.cards[0].axes[a.channel] = Stage(a.start);
  });

  // A pressed contact reads 0 when it is normally open, 1 when normally closed.
  const std::uint16_t logic = normallyClosed ? 1 : 0;
  for (const HomeAxis& a : axes) {
    MACH_PARAM r = PlainAxisRecord();
    r.wDirection = a.direction;
    r.wOverTravelUpSensorMode = logic;
    r.wOverTravelDownSensorMode = logic;
    // The library's find direction: the physical one, turned round by wDirection.
    const int libraryFind = a.direction == 1 ? -a.findDir : a.findDir;
    const int libraryLeave = a.direction == 1 ? -a.leaveDir.value_or(-a.findDir) : a.leaveDir.value_or(-a.findDir);
    r.HomeConfig.wType = a.mode;
    // With wDirection 1 and a physical search of +1, libraryFind is -1 and the phase 0 direction
    // is 1; the default leave direction turns into +1 and gives 0.
    r.HomeConfig.wPhase0Dir = libraryFind > 0 ? 0 : 1;
    r.HomeConfig.wPhase1Dir = libraryLeave > 0 ? 0 : 1;
    r.HomeConfig.wSensorMode = logic;
    r.HomeConfig.dfOffset = a.offsetMm;
    if (std::int32_t rc = QMX_SetMachParam(&r, static_cast<std::uint16_t>(a.channel), 0); rc != 0) return rc;
    HOME_PARAM home{};
    home.wType = a.mode;
    home.wPhase0Dir = r.HomeConfig.wPhase0Dir;
    home.wSensorMode = logic;
    home.nIndexSkip = a.indexSkip;
    home.dfAccTime = a.accMs;
    home.dfDecTime = a.decMs;
    home.dfFindSpeed = a.findSpeed;
    home.dfLeaveSpeed = a.leaveSpeed;
    home.dfOffset = a.offsetMm;
    if (std::int32_t rc = QMX_SetHomeConfig(&home, static_cast<std::uint16_t>(a.channel), 0); rc != 0) return rc;
  }
  // Only a negative value is an error here, since a successful call returns the group number.
  if (std::int32_t g = QMX_CreateGroup(0, 1, 2, 3, -1, -1, 0); g < 0) return g;
  std::vector<CARD_CONFIG> cards(static_cast<std::size_t>(cardCount), CARD_CONFIG{QMX_CARD_PCI_4, 0, 0, 0});
  if (std::int32_t rc = QMX_InitSystem(5, cards.data(), static_cast<std::uint16_t>(cardCount)); rc != 0) return rc;
  QMX_SetMaxPulseStockNum(threshold);
  return 0;
}

// The status is read every 10 cycles, so a result may be noticed up to 9 cycles late. A failed
// Advance also returns 0, just like running out of cycles.
std::int32_t HomingStageTest::RunHoming(int limit) {
  for (int n = 0; n < limit; n += 10) {
    const std::int32_t status = QMX_GetGoHomeStatus();
    if (status != 0) return status;
    if (!lib->Advance(10)) return 0;
  }
  // Catches a result that arrived during the last step.
  return QMX_GetGoHomeStatus();
}

}  // namespace qmx::test
