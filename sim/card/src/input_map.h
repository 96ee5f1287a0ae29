#pragma once
// Which stage signal reaches which opto input of the card, by card model.
#include <cstdint>

#include "marvek_sim/config.h"
#include "stage.h"

namespace marvek_sim {

struct InputLevels {
  std::uint32_t ldi = 0;
  std::uint32_t dfi = 0;
};

struct PanelState {
  bool estop_pressed = false;
  bool powered = true;                 // 24 V present
  std::uint32_t general_ldi = ~0u;     // levels of inputs no stage signal drives
  std::uint32_t general_dfi = ~0u;
};

// LDI bit of an axis signal, -1 where the model has none.
int LimitPlusInput(CardModel model, int axis);
int LimitMinusInput(CardModel model, int axis);
int HomeLdiInput(CardModel model, int axis);
inline constexpr int kHomeDfiFirst = 5;  // DFI 9, 10: home sensors of axes 4, 5
inline constexpr int kEstopDfi = 11;
inline constexpr int kPowerDfi = 17;

InputLevels MapInputs(const CardConfig& config, const Stage& stage, const PanelState& panel);

}  // namespace marvek_sim
