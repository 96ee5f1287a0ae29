/* Set-up of the C caller test: the VFIO backend over a fake sysfs tree and
 * the in-process VFIO stand-in, installed as the card driver's kernel driver,
 * with one four-axis card whose interrupts the test raises. */
#ifndef VFIO_SETUP_H
#define VFIO_SETUP_H

#ifdef __cplusplus
extern "C" {
#endif

int vfio_setup_install(void);
/* Sets the card's pulse-generator cycle condition and raises one interrupt. */
int vfio_setup_raise_cycle_interrupt(void);
/* Called by the test's callback: the card has been served. */
void vfio_setup_card_served(int cycle_flag);
/* Waits (bounded) until this many cycle interrupts were served. */
int vfio_setup_wait_served(int count);
unsigned vfio_setup_chip_word(unsigned offset);
unsigned vfio_setup_bridge_byte(void);
int vfio_setup_messages(void);
int vfio_setup_all_released(void);
void vfio_setup_remove(void);

#ifdef __cplusplus
}
#endif

#endif
