/*
 * Turns the posted request code into card calls or into copies of caller-written settings. Gains
 * and the interpolation period go out to the cards, while the pulse speed and acceleration limits
 * are only latched from shared words into plain fields. An unknown code does nothing, and neither
 * does a request that arrives while simStepFlag is set.
 */
#include "hw_requests.h"

#include "driver_calls.h"
#include "library_state.h"

namespace pelmor {

void ExecuteHwRequest() {
  Library& l = L();
  if (l.simStepFlag.Load()) return;
  switch (static_cast<HwRequest>(l.hwRequestCode.Load())) {
    case HwRequest::PGains: {
      const std::uint16_t card = l.hwRequestArg.Load();
      if (!ValidCard(card)) return;
      for (int a = 0; a < kChannels; ++a) {
        const int r = AxisRecord(card, a);
        CardAxis& axis = l.axis[r];
        axis.pGainUse = l.pGain[r].Load();
        // The shift is stored unsigned but read back as signed, so a stored 65535 becomes -1.
        axis.pShiftUse = static_cast<std::int16_t>(l.pShift[r].Load());
        const GainOut out = CardGain(axis.pGainUse, axis.pShiftUse);
        // A gain of 0 is latched above but not sent.
        if (!out.send) continue;
        Cards().PclSetScaleGain(static_cast<std::uint16_t>(a), static_cast<std::uint16_t>(out.gain), out.shift, card);
      }
      return;
    }
    case HwRequest::InterpolateTime: {
      double period = l.cyclePeriod.Load();
      for (int k = 0; k < l.cardListCount; ++k) {
        // Each card gets the period the card before it obtained.
        period = Cards().DdaAuxSetTime(static_cast<float>(period), 5, l.cardListNumber[k]);
        l.cyclePeriod.Store(period);
      }
      return;
    }
    case HwRequest::MaxPulseSpeed:
      for (int i = 0; i < kAxes; ++i) l.maxPulseSpeedUse[i] = l.maxPulseSpeed[i].Load();
      return;
    case HwRequest::MaxPulseAcc:
      for (int i = 0; i < kAxes; ++i) l.maxPulseAccUse[i] = l.maxPulseAcc[i].Load();
      return;
    default:
      return;
  }
}

}  // namespace pelmor
