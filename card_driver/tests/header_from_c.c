/* The chief header compiles as C and its types are what callers rely on. */
#include "RAVODrv.h"

static void on_cycle(char* flags) { (void)flags; }

int ravo_header_from_c(void) {
  RAVO_INT_SOURCE source;
  RAVO_LIO_INT_CONDITION lio;
  RAVO_ISR_FUNCTION callbacks[9] = {on_cycle, 0, 0, 0, 0, 0, 0, 0, 0};
  char version[5];
  typedef char source_has_nine_flags[sizeof source == 9 ? 1 : -1];
  typedef char lio_has_sixteen_flags[sizeof lio == 16 ? 1 : -1];
  (void)sizeof(source_has_nine_flags);
  (void)sizeof(lio_has_sixteen_flags);
  return RAVO_GetVersion(version) + RAVO_GetIntSource(source, 12) +
         RAVO4000_Init(callbacks[0], callbacks[1], callbacks[2], callbacks[3], callbacks[4], callbacks[5],
                       callbacks[6], callbacks[7], callbacks[8], 12);
}
