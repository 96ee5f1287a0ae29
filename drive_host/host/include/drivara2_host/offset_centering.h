#pragma once
// The plot offset that centres one captured channel around zero, written
// into the channel's offset box (txtOff_Data1..3). Runs once per channel
// until something clears the channel's centred flag.
#include <cstdint>

namespace drivara2 {

class Drivara2Host;

void Offset_Centering(Drivara2Host& host, std::int16_t channel);

}  // namespace drivara2
