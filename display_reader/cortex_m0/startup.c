/* Start-up for the Cortex-M0 test image: the reset handler that sets up .data
 * and .bss and runs main, a fault handler (both in vectors.S's table), and the
 * few semihosting calls that QEMU serves (output, and the exit status). */
#include <stdint.h>

#include "semihosting.h"

extern uint32_t _data_load, _data_start, _data_end, _bss_start, _bss_end;
int main(void);

static int semihost(int operation, const void *argument) {
  register int r0 __asm__("r0") = operation;
  register const void *r1 __asm__("r1") = argument;
  __asm__ volatile("bkpt 0xAB" : "+r"(r0) : "r"(r1) : "memory");
  return r0;
}

void print(const char *text) { semihost(0x04, text); /* SYS_WRITE0 */ }

void print_number(uint32_t value) {
  char digits[11];
  int at = 10;
  digits[10] = '\0';
  do { /* by subtraction: the M0 has no divide instruction */
    uint32_t tens = 0;
    while (value >= 10) {
      value -= 10;
      ++tens;
    }
    digits[--at] = (char)('0' + value);
    value = tens;
  } while (value != 0);
  print(digits + at);
}

void finish(int passed) {
  /* SYS_EXIT: QEMU ends with status 0 for an application exit, else 1. */
  semihost(0x18, (const void *)(uintptr_t)(passed ? 0x20026 : 0x20023));
  for (;;) {
  }
}

void fault(void);
void reset(void);

void fault(void) {
  print("hard fault (an unaligned access?)\n");
  finish(0);
}

void reset(void) {
  uint32_t *from = &_data_load, *to = &_data_start;
  while (to < &_data_end) *to++ = *from++;
  for (to = &_bss_start; to < &_bss_end;) *to++ = 0;
  finish(main() == 0);
}
