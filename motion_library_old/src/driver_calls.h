#pragma once
// The driver-call layer: card access through the layer both libraries share,
// plus the few card driver operations only this build uses.
#include <cstdint>

#include "RAVODrv.h"
#include "motion_common/card_access.h"

namespace pelmor {

inline motion_common::CardAccess& Cards() { return motion_common::DriverCards(); }

// Encoder count multiplier: rate 1 and 2 keep their code, any other is code 3 (x4).
inline int SetEncoderInputRate(std::uint16_t channel, std::uint16_t rate, std::uint16_t card) {
  const std::uint16_t code = rate == 1 ? 1 : (rate == 2 ? 2 : 3);
  return Cards().EncSetInputRate(channel, code, card);
}

inline int ReadEncoder(std::uint16_t channel, std::int32_t* value, std::uint16_t card) {
  int v = 0;
  const int done = Cards().EncGetValue(channel, &v, card);
  if (done) *value = v;
  return done;
}

}  // namespace pelmor
