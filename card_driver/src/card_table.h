#pragma once
// The twelve card records and the session through which every module
// function reaches an open card.
#include <array>
#include <cstdint>
#include <mutex>
#include <type_traits>

#include "card_record.h"
#include "register_access.h"

namespace ravo {

class CardTable {
 public:
  CardTable();
  CardTable(const CardTable&) = delete;
  CardTable& operator=(const CardTable&) = delete;
  // Closes the cards still open, so that no interrupt thread outlives the records.
  ~CardTable();

  // The record of an index 0-11; null beyond.
  Card* At(unsigned short index) { return index < kMaxCards ? &cards_[index] : nullptr; }

  // Takes an empty index for an open and writes its model; null when the
  // index is out of range or not empty.
  Card* Reserve(unsigned short index, const CardModel& model);
  // Empties the record after a failed open or a finished close.
  void Release(Card& card);
  // Takes an open card out of service for its close; null when it is not open
  // (or already closing) or when called on the card's own interrupt thread.
  Card* BeginClose(unsigned short index);

 private:
  std::array<Card, kMaxCards> cards_;
};

CardTable& Cards();

inline bool IsUsable(const Card& card) {
  return card.state == CardState::Starting || card.state == CardState::Open;
}

// Holds an open card's lock for one module function. A card that is not open
// (or closes meanwhile) gives an empty session.
class CardSession {
 public:
  explicit CardSession(unsigned short index);
  explicit operator bool() const { return lock_.owns_lock(); }

  Card& card() { return *card_; }
  Shadows& shadows() { return card_->shadows; }
  std::uint16_t card_type() const { return card_->model.type; }
  float& cycle_time() { return card_->cycle_time_ms; }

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
  Card* card_ = nullptr;
  std::unique_lock<std::mutex> lock_;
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
