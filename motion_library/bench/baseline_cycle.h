#pragma once
// The cycle interrupt's bookkeeping as it was measured before it was cut down
// (limit-switch poll, FIFO stock and counter reads, pulse dispatch and sends),
// kept here so that the cycle benchmark times it beside the library's own in
// one run. It calls the library's own planners, checks, service step and
// published readings; only the bookkeeping is the old one.
namespace qmx::bench {

// One cycle interrupt the old way; for a card handler (as CycleIsrEntry).
void BaselineCycleIsrEntry(char* flags);

}  // namespace qmx::bench
