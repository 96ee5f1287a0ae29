#include "card_table.h"

#include "card_lifecycle.h"
#include "interrupt_thread.h"

namespace ravo {

namespace {
// Built when the library is loaded, before any caller can reach it.
CardTable g_cards;
}  // namespace

CardTable& Cards() { return g_cards; }

void ClearOpenState(Card& card) {
  card.handle.reset();  // before the driver it came from
  card.driver.reset();
  card.card_handle = 0;
  card.slot = {};
  card.resources.count = 0;
  card.spaces = {};
  card.interrupt = {};
  card.acknowledge = {};
  card.callbacks = {};
  card.shadows = {};
}

CardTable::CardTable() {
  for (unsigned short i = 0; i < kMaxCards; ++i) cards_[i].index = i;
}

CardTable::~CardTable() {
  for (unsigned short i = 0; i < kMaxCards; ++i) {
    if (CloseCard(i)) continue;
    // Exit from one of this card's own callbacks (or during its open): the
    // thread cannot be waited for here.
    std::lock_guard lock(cards_[i].mutex);
    if (cards_[i].thread.joinable()) cards_[i].thread.detach();
  }
}

Card* CardTable::Reserve(unsigned short index, const CardModel& model) {
  Card* card = At(index);
  if (!card) return nullptr;
  std::lock_guard lock(card->mutex);
  if (card->state != CardState::Empty) return nullptr;
  card->state = CardState::Reserved;
  card->model = model;
  return card;
}

void CardTable::Release(Card& card) {
  std::lock_guard lock(card.mutex);
  ClearOpenState(card);
  card.state = CardState::Empty;
}

Card* CardTable::BeginClose(unsigned short index) {
  Card* card = At(index);
  if (!card) return nullptr;
  std::lock_guard lock(card->mutex);
  if (card->state != CardState::Open || ServingCardInterrupt(*card)) return nullptr;
  card->state = CardState::Closing;
  return card;
}

CardSession::CardSession(unsigned short index) : card_(Cards().At(index)) {
  if (!card_) return;
  std::unique_lock lock(card_->mutex);
  if (IsUsable(*card_)) lock_ = std::move(lock);
}

}  // namespace ravo
