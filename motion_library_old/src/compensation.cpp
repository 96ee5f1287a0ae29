/*
 * Pitch correction passes through three copies of the tables: the records callers store, a staged
 * set, and the working set the cycle reads. UpdateCompTables fills the staged set and raises
 * updateReq; TakeCompUpdate copies it to the working set and clears the flag, so the flag decides
 * which side may touch the staged set. CompensationLookup interpolates the working table at each
 * slot's pulse position and gives out only the change since its last call, which it tracks per
 * slot in the sent totals.
 */
#include "compensation.h"

#include <cstdlib>
#include <cstring>

#include "library_state.h"
#include "waits.h"

namespace pelmor {
namespace {

enum class CompDir : std::uint8_t { Positive = 1, Negative = 2 };

struct CompState {
  COMP_PARAM stored[kAxisRecords]{};  // written by callers
  CompTables staged{};                // written by a caller while no update is pending
  Shared<std::uint8_t> updateReq{0};  // raised by the caller, cleared by the cycle
  CompTables working{};               // the cycle's
  // Last direction a slot moved in; it is kept while the slot stands still, so the choice of table
  // does not change at rest.
  std::uint8_t direction[kGroups][kAxes]{};
  // Total correction already given out per slot, in pulses.
  std::int32_t sent[kGroups][kAxes]{};
};

CompState& C() {
  static CompState state;
  return state;
}

// A table point; points outside the table count as 0.
std::int32_t Point(const std::int32_t (&table)[kCompPoints], std::int64_t j) {
  return j >= 0 && j < kCompPoints ? table[j] : 0;
}

}  // namespace

void StoreCompRecord(const COMP_PARAM& record, int card, int axis) {
  std::memcpy(&C().stored[AxisRecord(card, axis)], &record, sizeof record);
}

std::int32_t UpdateCompTables() {
  CompState& c = C();
  // A previous update still pending is taken first.
  if (!PollUntil([&] { return c.updateReq.Load() == 0; })) return QMX_TIMEOUT;
  for (int a = 0; a < kAxisRecords; ++a) {
    const COMP_PARAM& r = c.stored[a];
    // A negative interval is stored as 0, which switches compensation off for that axis.
    c.staged.interval[a] = r.interval < 0 ? 0 : r.interval;
    c.staged.origin[a] = r.originIndex;
    std::memcpy(c.staged.forward[a], r.forward, sizeof r.forward);
    std::memcpy(c.staged.backward[a], r.backward, sizeof r.backward);
  }
  c.updateReq.Store(kRaised);
  // On a timeout the request stays raised, so the cycle can still take these tables later.
  return PollUntil([&] { return c.updateReq.Load() == 0; }) ? QMX_OK : QMX_TIMEOUT;
}

void TakeCompUpdate() {
  CompState& c = C();
  if (c.updateReq.Load() != kRaised) return;
  std::memcpy(&c.working, &c.staged, sizeof c.working);
  // Cleared only after the copy, because a caller may refill the staged set as soon as it reads 0.
  c.updateReq.Store(0);
}

void CompensationReset() {
  CompState& c = C();
  // Only the working tables are wiped; the stored records stay, and another update brings them
  // back.
  std::memset(&c.working, 0, sizeof c.working);
  Library& l = L();
  for (int k = 0; k < l.activeGroupCount; ++k) {
    const int g = l.activeGroupList[k];
    for (int s = 0; s < kAxes; ++s) {
      c.direction[g][s] = static_cast<std::uint8_t>(CompDir::Positive);
      c.sent[g][s] = 0;
    }
  }
}

void CompensationOrigin(int group, int slot) { C().sent[group][slot] = 0; }

bool GroupCompensated(int group) {
  Library& l = L();
  const int card = l.groupTable[group].card.Load();
  if (!ValidCard(card)) return false;
  for (int s = 0; s < kAxes; ++s) {
    const int ch = l.groupTable[group].channel[s].Load();
    if (ValidChannel(ch) && C().working.interval[AxisRecord(card, ch)] > 0) return true;
  }
  return false;
}

void CompensationLookup(std::int32_t out[kAxes], int group) {
  Library& l = L();
  CompState& c = C();
  const int card = l.groupTable[group].card.Load();
  if (!ValidCard(card)) return;
  const CycleGroup& cyc = l.cycle[group];
  for (int s = 0; s < kAxes; ++s) {
    const int ch = l.groupTable[group].channel[s].Load();
    if (!ValidChannel(ch)) continue;  // every axis of this build is a pulse axis, all compensable
    const int a = AxisRecord(card, ch);
    const std::int32_t interval = c.working.interval[a];
    if (interval == 0) {
      out[s] = 0;
      continue;
    }
    // Pulses marked as corrected count as no movement, so they cannot flip the direction and
    // switch tables.
    const bool correction = (cyc.pulseThisCycle.corrected & (1u << s)) != 0;
    const std::int32_t count = correction ? 0 : cyc.pulseThisCycle.pulses[s];
    if (count > 0) c.direction[group][s] = static_cast<std::uint8_t>(CompDir::Positive);
    if (count < 0) c.direction[group][s] = static_cast<std::uint8_t>(CompDir::Negative);
    const std::int64_t p = cyc.axisPulsePos[s];
    // Division truncates toward zero, so the neighbouring point lies away from zero: with interval
    // 100, p = -250 gives k = -2, a remainder of 50 and neighbour j - 1.
    const std::int64_t k = p / interval;
    const std::int64_t j = c.working.origin[a] + k;
    const auto& table = c.direction[group][s] == static_cast<std::uint8_t>(CompDir::Positive)
                            ? c.working.forward[a]
                            : c.working.backward[a];
    // A point outside the table (a position beyond its ends) counts as 0.
    const std::int32_t t0 = Point(table, j);
    const std::int32_t t1 = Point(table, p >= 0 ? j + 1 : j - 1);
    const std::int64_t r = std::llabs(p - k * interval);
    const std::int32_t diff = static_cast<std::int32_t>(static_cast<std::uint32_t>(t1) - static_cast<std::uint32_t>(t0));
    // Linear interpolation: with interval 100, p = 250, t0 = 10 and t1 = 20, the remainder is 50
    // and the correction 15. If 12 was sent before, 3 goes out now.
    const double comp = static_cast<double>(diff) / interval * static_cast<double>(r) + t0;
    const auto value = static_cast<std::int32_t>(comp);
    out[s] = value - c.sent[group][s];
    c.sent[group][s] = value;
  }
}

const CompTables& WorkingCompTables() { return C().working; }

}  // namespace pelmor
