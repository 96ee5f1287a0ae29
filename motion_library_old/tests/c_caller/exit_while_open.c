/*
 * A program that ends while the system is open, without closing it: the
 * library closes the cards before its own tables go, so no callback runs on
 * released storage. Real-time simulated card.
 */
#include <stdio.h>
#include <stdlib.h>

#include "Pelmor.h"

static void Tick(void) {}

int main(void) {
  CARD_CONFIG cards[1] = {{QMX_CARD_PCI_4, 0, 0, 0}};
  if (QMX_InitSystem(1, cards, 1) != QMX_OK) {
    fprintf(stderr, "the simulated card did not open\n");
    return 1;
  }
  QMX_SetCycleInterruptRoutine(&Tick);
  exit(0);
}
