#pragma once
// The life of the system: groups are defined, the system is opened on a list
// of cards, runs, and is closed.
#include <cstdint>

#include "records.h"

namespace qmx {

std::int32_t InitSystem(std::int32_t periodMs, const CARD_CONFIG* cards, std::uint16_t count, bool openByGroups);
std::int32_t CloseSystem();
std::int32_t CreateGroup(const std::int32_t channels[6], std::int32_t card);
std::int32_t CloseGroup(std::uint16_t group);
std::int32_t CloseAllGroups();
std::int32_t SetGroupConfig(GROUP_CONFIG* table);
void SetSimulation(bool on);

inline constexpr char kCannotOpenCaption[] = "Error";
inline constexpr char kCannotOpenText[] = "Cannot open device!\n\nPlease check the system resources!";

}  // namespace qmx
