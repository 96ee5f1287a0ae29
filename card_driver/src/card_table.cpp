#include "card_table.h"

#include "card_lifecycle.h"

namespace ravo {
namespace {
constinit CardTable g_cards;
}

CardTable& Cards() { return g_cards; }

CardTable::~CardTable() {
  for (unsigned short i = 0; i < kMaxCards; ++i) {
    if (CloseCard(i)) continue;
    // Exit from one of this card's own callbacks: its thread cannot wait for itself.
    std::shared_ptr<Card> card = Lookup(i);
    if (!card) continue;
    std::lock_guard lock(card->mutex);
    if (card->thread.joinable()) card->thread.detach();
  }
}

std::shared_ptr<Card> CardTable::Reserve(unsigned short index, const CardModel& model) {
  if (index >= kMaxCards) return nullptr;
  std::lock_guard lock(mutex_);
  if (slots_[index]) return nullptr;
  slots_[index] = std::make_shared<Card>(index);
  models_[index] = model;
  return slots_[index];
}

void CardTable::Release(unsigned short index, const std::shared_ptr<Card>& card) {
  std::lock_guard lock(mutex_);
  if (index < kMaxCards && slots_[index] == card) slots_[index].reset();
}

std::shared_ptr<Card> CardTable::Lookup(unsigned short index, std::uint16_t* type) {
  if (index >= kMaxCards) return nullptr;
  std::lock_guard lock(mutex_);
  if (type) *type = models_[index].type;
  return slots_[index];
}

std::shared_ptr<Card> CardTable::BeginClose(unsigned short index) {
  if (index >= kMaxCards) return nullptr;
  std::lock_guard lock(mutex_);
  std::shared_ptr<Card> card = slots_[index];
  if (!card) return nullptr;
  std::lock_guard card_lock(card->mutex);
  if (card->state != CardState::Open || card->thread_id == std::this_thread::get_id()) return nullptr;
  card->state = CardState::Closing;
  return card;
}

void CardTable::StoreIsrValues(unsigned short index, const std::array<std::uint32_t, 5>& values) {
  if (index >= kMaxCards) return;
  std::lock_guard lock(mutex_);
  if (slots_[index]) return;
  isr_values_[index] = values;
}

CardSession::CardSession(unsigned short index) {
  card_ = Cards().Lookup(index, &type_);
  if (!card_) return;
  std::unique_lock lock(card_->mutex);
  if (IsUsable(*card_)) lock_ = std::move(lock);
}

}  // namespace ravo
