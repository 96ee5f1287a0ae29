/* A C program that knows only RAVODrv.h opens card 0 through the VFIO
 * backend (over the fake tree and device its set-up installs), receives
 * cycle interrupts and closes the card again. */
#include <stdio.h>

#include "RAVODrv.h"
#include "vfio_setup.h"

static void on_dda(char* flags) { vfio_setup_card_served(flags[6]); }

static int fail(const char* what) {
  fprintf(stderr, "open_card_from_c: %s\n", what);
  vfio_setup_remove();
  return 1;
}

int main(void) {
  int i;
  if (!vfio_setup_install()) return 2;
  if (RAVO4000_Init(on_dda, 0, 0, 0, 0, 0, 0, 0, 0, 0) != 1) return fail("card 0 did not open");
  if (vfio_setup_messages() != 0) return fail("the open showed a message");
  /* The end of the open: IRQ 3 selected, 3 written to register 0x06, bridge interrupts on. */
  if (vfio_setup_chip_word(0x04) != 0x0200 || vfio_setup_chip_word(0x06) != 3) return fail("open sequence");
  if ((vfio_setup_bridge_byte() & 0x41) != 0x41) return fail("bridge interrupt not enabled");
  for (i = 1; i <= 3; ++i) {
    if (!vfio_setup_raise_cycle_interrupt()) return fail("no interrupt armed");
    if (!vfio_setup_wait_served(i)) return fail("interrupt not served");
  }
  if (RAVO_Close(0) != 1) return fail("close");
  if (!vfio_setup_all_released()) return fail("descriptors or mappings left open");
  vfio_setup_remove();
  puts("open_card_from_c: card 0 opened, 3 interrupts served, closed");
  return 0;
}
