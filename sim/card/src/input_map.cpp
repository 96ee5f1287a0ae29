/*
 * Builds the card's two input words from stage switches and panel state, where a set bit means an
 * open contact. The panel's general levels come first, then mapped signals replace their own bits,
 * so unmapped inputs keep the panel's value.
 */
#include "input_map.h"

namespace marvek_sim {
namespace {

std::uint32_t Level(Contact contact, bool pressed) {
  const bool open = contact == Contact::NormallyOpen ? !pressed : pressed;
  return open ? 1u : 0u;
}

void Put(std::uint32_t& bits, int bit, std::uint32_t level) {
  // A negative bit marks a signal without an input; shifting by it would be undefined.
  if (bit < 0) return;
  bits = (bits & ~(1u << bit)) | (level << bit);
}

}  // namespace

int LimitPlusInput(CardModel model, int axis) {
  const int axes = model == CardModel::FourAxis ? 4 : 6;
  return axis < axes ? axis : -1;
}
int LimitMinusInput(CardModel model, int axis) {
  const int axes = model == CardModel::FourAxis ? 4 : 6;
  // Minus limits follow the plus limits: axis 2 reads bit 6 with four axes, bit 8 with six.
  return axis < axes ? axis + axes : -1;
}
int HomeLdiInput(CardModel model, int axis) {
  if (axis >= 4) return -1;
  return axis + (model == CardModel::FourAxis ? 8 : 12);
}

InputLevels MapInputs(const CardConfig& config, const Stage& stage, const PanelState& panel) {
  InputLevels in{panel.general_ldi, panel.general_dfi};
  for (int a = 0; a < kAxesPerCard; ++a) {
    const AxisConfig& axis = config.axes[a];
    Put(in.ldi, LimitPlusInput(config.model, a), Level(axis.limit_plus_contact, stage.LimitPlusPressed(a)));
    Put(in.ldi, LimitMinusInput(config.model, a), Level(axis.limit_minus_contact, stage.LimitMinusPressed(a)));
    const std::uint32_t home = Level(axis.home_contact, stage.HomeSensing(a));
    if (a < 4)
      Put(in.ldi, HomeLdiInput(config.model, a), home);
    else
      Put(in.dfi, kHomeDfiFirst + a, home);
  }
  Put(in.dfi, kEstopDfi, Level(config.estop_contact, panel.estop_pressed));
  // Must follow the contact mapping, which would otherwise overwrite these bits, and precede the
  // supply bit, which would otherwise read 1.
  if (!panel.powered) {  // without 24 V no contact carries current: all read open
    in.ldi = ~0u;
    in.dfi = ~0u;
  }
  // The supply monitor reads 1 while the 24 V are present.
  Put(in.dfi, kPowerDfi, panel.powered ? 1u : 0u);
  return in;
}

}  // namespace marvek_sim
