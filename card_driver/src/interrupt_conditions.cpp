/*
 * Turns interrupt registers into arrays of 0/1 flags for callers. The module exports pass a fixed
 * module number through ConditionExport, which takes the card's session and calls ReadConditions;
 * the interrupt thread calls ReadConditions directly under its own lock. The source export reads
 * the word that tells which modules want service, and a last function stores five values in a card
 * record.
 */
#include "interrupt_conditions.h"

#include "card_table.h"
#include "exports.h"

namespace ravo {

void ReadConditions(Card& card, unsigned module, char* flags) {
  const ConditionRegister& reg = kModuleConditions[module];
  const std::uint16_t value = ChipRead(card, reg.offset);
  // For ENC345 flags 0 to 5 come from bits 3 to 8 of 0x78. The caller's array must hold count
  // entries, up to 16 for LIO.
  for (unsigned i = 0; i < reg.count; ++i) flags[i] = static_cast<char>((value >> (reg.first_bit + i)) & 1);
}

namespace {
int ConditionExport(unsigned module, char* flags, unsigned short card) {
  return OnCard(card, [&](CardSession& s) { ReadConditions(s.card(), module, flags); });
}
}  // namespace

}  // namespace ravo

using ravo::ConditionExport;

int RAVO_GetIntSource(char* flags, unsigned short card) {
  return ravo::OnCard(card, [&](ravo::CardSession& s) {
    const std::uint16_t value = s.Read(ravo::kIntSourceRegister);
    for (unsigned i = 0; i < ravo::kIntSourceFlags; ++i) flags[i] = static_cast<char>((value >> i) & 1);
    // Tests the whole word, so 0x0200 yields true with nine zero flags.
    return value != 0;
  });
}

int RAVO_DDA_GetIntCondition(char* flags, unsigned short card) { return ConditionExport(0, flags, card); }
int RAVO_ENC012_GetIntCondition(char* flags, unsigned short card) { return ConditionExport(1, flags, card); }
int RAVO_ENC345_GetIntCondition(char* flags, unsigned short card) { return ConditionExport(2, flags, card); }
int RAVO_ENC678_GetIntCondition(char* flags, unsigned short card) { return ConditionExport(3, flags, card); }
int RAVO_RIO0_GetIntCondition(char* flags, unsigned short card) { return ConditionExport(4, flags, card); }
int RAVO_RIO1_GetIntCondition(char* flags, unsigned short card) { return ConditionExport(5, flags, card); }
int RAVO_ADC_GetIntCondition(char* flags, unsigned short card) { return ConditionExport(6, flags, card); }
int RAVO_LIO_GetIntCondition(char* flags, unsigned short card) { return ConditionExport(7, flags, card); }
int RAVO_PCL_GetIntCondition(char* flags, unsigned short card) { return ConditionExport(8, flags, card); }

void RAVO_SetISRFunction(unsigned int v0, unsigned int v1, unsigned int v2, unsigned int v3, unsigned int v4,
                         unsigned short card) {
  ravo::Card* record = ravo::Cards().At(card);
  if (!record) return;
  std::lock_guard lock(record->mutex);
  // Once the record has left the Empty state the values are dropped without notice.
  if (record->state == ravo::CardState::Empty) record->isr_values = {v0, v1, v2, v3, v4};
}
