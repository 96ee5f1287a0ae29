// The module callbacks of each card-list position. The card driver calls them
// on the card's interrupt thread; each calls the routine registered for its
// module and position, inside the in-interrupt marker, so that a library wait
// called from the routine on the cycle's thread serves the cycle inline.
#include "user_routines.h"

#include "cycle.h"
#include "homing_hooks.h"
#include "library_state.h"
#include "motion_common/interrupt_context.h"

namespace qmx {
namespace {

UserRoutines& Routines() { return State().userRoutines; }

// Each slot is read once: a setter on another thread may replace it meanwhile.
void CallRoutine(int k, const Shared<UserRoutine>& slot, char* flags) {
  if (UserRoutine routine = slot.Load()) {
    motion_common::CallbackScope scope(k);
    routine(flags);
  }
}

void LioExCall(const char* flags, int k) {
  UserRoutine routine = Routines().lioEx[k].Load();
  if (!routine) return;
  char packed[kLioExBytes];
  for (int i = 0; i < 7; ++i) packed[i] = flags[i];
  packed[7] = flags[15];
  motion_common::CallbackScope scope(k);
  routine(packed);
}

void AdcIsr(int k, char* flags) { CallRoutine(k, Routines().adc[k], flags); }

void PclIsr(int k, char* flags) { CallRoutine(k, Routines().pcl[k], flags); }

void LioIsr(int k, char* flags) {
  // Below 1 ms the pulse generator's own interrupt is too fast to serve; the
  // local timer then paces the cycle instead.
  if (k == 0 && State().interpolationPeriod.Load() < 1.0 && flags[15]) CycleIsrEntry(flags);
  CallRoutine(k, Routines().lio[k], flags);
  LioExCall(flags, k);
}

// Remote I/O: inputs 0-3 and the transmission flag of one set.
void RioIsr(int k, int set, char* flags) {
  CallRoutine(k, set == 0 ? Routines().rio0[k] : Routines().rio1[k], flags);
  UserRoutine routine = Routines().rioEx[k].Load();
  if (!routine) return;
  char packed[kRioExBytes]{};
  constexpr int kPicked[5] = {0, 1, 2, 3, 12};
  for (int i = 0; i < 5; ++i) packed[set * 5 + i] = flags[kPicked[i]];
  motion_common::CallbackScope scope(k);
  routine(packed);
}

// Encoders: compare flags 0-2 and index flags 3-5 of one block of channels.
void EncIsr(int k, int block, char* flags) {
  motion_common::CallbackScope scope(k);
  IndexLatchStep(flags, block, k);
  if (UserRoutine routine = (block == 0 ? Routines().enc012[k] : Routines().enc345[k]).Load()) routine(flags);
  if (UserRoutine routine = Routines().encEx[k].Load()) {
    char packed[kEncExBytes]{};
    for (int i = 0; i < 3; ++i) {
      packed[block * 3 + i] = flags[i];
      packed[6 + block * 3 + i] = flags[3 + i];
    }
    routine(packed);
  }
}

}  // namespace
}  // namespace qmx

// The card driver takes plain C callbacks; one set per card-list position.
#define QMX_POSITION_CALLBACKS(k)                                                 \
  extern "C" {                                                                    \
  static void qmx_enc012_isr_##k(char* flags) { qmx::EncIsr(k, 0, flags); }      \
  static void qmx_enc345_isr_##k(char* flags) { qmx::EncIsr(k, 1, flags); }      \
  static void qmx_rio0_isr_##k(char* flags) { qmx::RioIsr(k, 0, flags); }        \
  static void qmx_rio1_isr_##k(char* flags) { qmx::RioIsr(k, 1, flags); }        \
  static void qmx_adc_isr_##k(char* flags) { qmx::AdcIsr(k, flags); }            \
  static void qmx_lio_isr_##k(char* flags) { qmx::LioIsr(k, flags); }            \
  static void qmx_pcl_isr_##k(char* flags) { qmx::PclIsr(k, flags); }            \
  }                                                                               \
  static constexpr motion_common::IsrSet kCallbacks##k = {nullptr,             qmx_enc012_isr_##k, \
                                                qmx_enc345_isr_##k, nullptr,            \
                                                qmx_rio0_isr_##k,   qmx_rio1_isr_##k,   \
                                                qmx_adc_isr_##k,    qmx_lio_isr_##k,    \
                                                qmx_pcl_isr_##k};

QMX_POSITION_CALLBACKS(0)
QMX_POSITION_CALLBACKS(1)
QMX_POSITION_CALLBACKS(2)
QMX_POSITION_CALLBACKS(3)
QMX_POSITION_CALLBACKS(4)
QMX_POSITION_CALLBACKS(5)
QMX_POSITION_CALLBACKS(6)
QMX_POSITION_CALLBACKS(7)
QMX_POSITION_CALLBACKS(8)
QMX_POSITION_CALLBACKS(9)
QMX_POSITION_CALLBACKS(10)
QMX_POSITION_CALLBACKS(11)

namespace qmx {

IsrSet UserRoutineCallbacks(int listPosition) {
  static constexpr IsrSet kByPosition[kCards] = {kCallbacks0, kCallbacks1, kCallbacks2,  kCallbacks3,
                                                 kCallbacks4, kCallbacks5, kCallbacks6,  kCallbacks7,
                                                 kCallbacks8, kCallbacks9, kCallbacks10, kCallbacks11};
  if (listPosition < 0 || listPosition >= kCards) return IsrSet{};
  return kByPosition[listPosition];
}

}  // namespace qmx
