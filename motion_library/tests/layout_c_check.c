/* The public header is usable from C: its layout checks hold for a C compiler too. */
#include "QMXLPCI_50.h"

int qmx_layout_c_check(void) {
  IPO_COMMAND command = {0};
  command.helixPitch = 2.0;
  return (int)sizeof(command) + (int)sizeof(MACH_PARAM) + (int)sizeof(GROUP_CONFIG);
}
