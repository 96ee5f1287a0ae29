#pragma once
// Lets a lockstep bus stand in for the platform clock.
#include <memory>

namespace marvek_sim {

class Bus;

void InstallClockHooks(const std::shared_ptr<Bus>& bus);
// Removes the hooks when they still belong to this bus.
void RemoveClockHooks(const Bus* bus);

}  // namespace marvek_sim
