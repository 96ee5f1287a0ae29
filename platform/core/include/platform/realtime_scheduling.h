#pragma once
// Scheduling of the threads that serve a motion card: the card driver's
// interrupt threads and the simulated card's clock thread. They run
// SCHED_FIFO where the process may use it, so that a busy machine delays a
// cycle callback as little as it delays any real-time task; elsewhere they
// stay on normal scheduling without a word.
//
// MCP_RT_PRIORITY=<1-99> sets another priority; MCP_RT_PRIORITY=0 keeps
// normal scheduling. Anything else is ignored.
#include <pthread.h>
#include <sched.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace platform {

inline constexpr int kCardThreadPriority = 80;
inline constexpr const char* kRealTimePriorityVariable = "MCP_RT_PRIORITY";

// The priority asked for: the variable's value when it is a whole number in
// 0-99, the default otherwise; 0 means normal scheduling.
inline int RequestedCardThreadPriority() {
  const char* text = std::getenv(kRealTimePriorityVariable);
  if (text == nullptr || *text == '\0' || std::strlen(text) > 2) return kCardThreadPriority;
  int value = 0;
  for (const char* c = text; *c != '\0'; ++c) {
    if (*c < '0' || *c > '9') return kCardThreadPriority;
    value = value * 10 + (*c - '0');
  }
  return value;
}

// Puts the calling thread on SCHED_FIFO at the requested priority; where that
// is not permitted (or 0 was asked) the thread keeps normal scheduling.
inline void UseCardThreadScheduling() {
  const int priority = RequestedCardThreadPriority();
  if (priority <= 0) return;
  sched_param param{};
  const int highest = sched_get_priority_max(SCHED_FIFO);
  param.sched_priority = priority < highest ? priority : highest;
  (void)pthread_setschedparam(pthread_self(), SCHED_FIFO, &param);
}

// A policy as pthread_getschedparam gives it, e.g. "SCHED_FIFO 80" or "SCHED_OTHER".
inline std::string SchedulingPolicyText(int policy, int priority) {
  switch (policy) {
    case SCHED_FIFO: return "SCHED_FIFO " + std::to_string(priority);
    case SCHED_RR: return "SCHED_RR " + std::to_string(priority);
    case SCHED_OTHER: return "SCHED_OTHER";
    default: return "policy " + std::to_string(policy);
  }
}

}  // namespace platform
