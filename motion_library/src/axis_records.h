#pragma once
// The axis records: checking and storing the machine parameters of a card
// channel and its encoder and homing parts.
#include <cstdint>

#include "records.h"

namespace qmx {

std::int32_t SetMacParam(const MAC_PARAM* record, int axis, int card);
std::int32_t GetMacParam(MAC_PARAM* record, int axis, int card);
// A wInputRate other than 1, 2 or 4 is written back as 4 into the caller's record.
std::int32_t SetEncoderConfig(ENCODER_CONFIG* record, int axis, int card);
std::int32_t SetHomeConfig(const HOME_PARAM* record, int axis, int card);
std::int32_t SetMachParam(const MACH_PARAM* record, int axis, int card);
std::int32_t GetMachParam(MACH_PARAM* record, int axis, int card);

}  // namespace qmx
