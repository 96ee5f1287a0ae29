#pragma once
// The card's interrupt request: set whenever a module records a new
// interrupt condition, cleared by any write to register 0x08 or a card reset.
// The card's interrupt line follows it through the PCI bridge.
namespace marvek_sim {

struct RequestLatch {
  bool set = false;
  void Raise() { set = true; }
};

}  // namespace marvek_sim
