/* What the Cortex-M0 test image's start-up gives its test. */
#ifndef RGB565PACK_CORTEX_M0_SEMIHOSTING_H_
#define RGB565PACK_CORTEX_M0_SEMIHOSTING_H_

#include <stdint.h>

void print(const char *text);
void print_number(uint32_t value);
void finish(int passed);

#endif
