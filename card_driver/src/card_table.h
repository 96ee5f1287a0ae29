#pragma once
// The table of open cards, the per-index state that outlives a card, and the
// session through which every module function reaches an open card.
#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <type_traits>

#include "card_record.h"
#include "register_access.h"

namespace ravo {

struct CardModel {
  std::uint16_t type = 2;  // 2 four-axis, 3 six-axis
  std::uint32_t vendor = 0;
  std::uint32_t device = 0;
};
inline constexpr CardModel kFourAxisModel{2, 0x16A4, 0x4000};
inline constexpr CardModel kSixAxisModel{3, 0x16A4, 0x6000};

class CardTable {
 public:
  constexpr CardTable() = default;
  CardTable(const CardTable&) = delete;
  CardTable& operator=(const CardTable&) = delete;
  // Closes the cards still open, so that no interrupt thread outlives the table.
  ~CardTable();

  // Takes an empty slot for an open and writes its model entry; null when the
  // index is out of range or the slot is taken.
  std::shared_ptr<Card> Reserve(unsigned short index, const CardModel& model);
  // Empties the slot if it still holds this card.
  void Release(unsigned short index, const std::shared_ptr<Card>& card);
  // The card in a slot, open or not, and the card type of its model entry.
  std::shared_ptr<Card> Lookup(unsigned short index, std::uint16_t* type = nullptr);
  // Takes an open card out of service for its close; null when the card is not
  // open (or already closing) or when called on the card's own interrupt thread.
  std::shared_ptr<Card> BeginClose(unsigned short index);

  // Cycle time of the index; it survives a close. Used under the card's lock.
  float& CycleTime(unsigned short index) { return cycle_time_ms_[index]; }

  // The values of the old interrupt-routine setter: stored, never used.
  void StoreIsrValues(unsigned short index, const std::array<std::uint32_t, 5>& values);

 private:
  std::mutex mutex_;
  std::array<std::shared_ptr<Card>, kMaxCards> slots_{};
  std::array<CardModel, kMaxCards> models_{};
  std::array<float, kMaxCards> cycle_time_ms_{};
  std::array<std::array<std::uint32_t, 5>, kMaxCards> isr_values_{};
};

CardTable& Cards();

inline bool IsUsable(const Card& card) {
  return card.state == CardState::Starting || card.state == CardState::Open;
}

// Holds an open card's lock for one module function. A card closed meanwhile
// (or never opened) gives an empty session.
class CardSession {
 public:
  explicit CardSession(unsigned short index);
  explicit operator bool() const { return lock_.owns_lock(); }

  Card& card() { return *card_; }
  Shadows& shadows() { return card_->shadows; }
  std::uint16_t card_type() const { return type_; }
  float& cycle_time() { return Cards().CycleTime(card_->index); }

  std::uint16_t Read(std::uint32_t offset) { return ChipRead(*card_, offset); }
  void Write(std::uint32_t offset, std::uint16_t value) { ChipWrite(*card_, offset, value); }
  // Sets the bits of mask in a shadow to those of bits, then writes the whole shadow.
  void Update(std::uint16_t& shadow, std::uint32_t offset, std::uint16_t mask, std::uint16_t bits) {
    shadow = static_cast<std::uint16_t>((shadow & ~mask) | (bits & mask));
    Write(offset, shadow);
  }
  void SetBits(std::uint16_t& shadow, std::uint32_t offset, std::uint16_t bits, bool on) {
    Update(shadow, offset, bits, on ? bits : 0);
  }

 private:
  std::shared_ptr<Card> card_;
  std::unique_lock<std::mutex> lock_;
  std::uint16_t type_ = 0;
};

// Runs fn(session) on an open card: 0 when the card is not open, else fn's
// result (1 when fn returns nothing).
template <class Fn>
int OnCard(unsigned short index, Fn&& fn) {
  CardSession session(index);
  if (!session) return 0;
  if constexpr (std::is_void_v<std::invoke_result_t<Fn, CardSession&>>) {
    fn(session);
    return 1;
  } else {
    return fn(session) ? 1 : 0;
  }
}

constexpr std::uint16_t Bit(unsigned n) { return static_cast<std::uint16_t>(1u << n); }

}  // namespace ravo
