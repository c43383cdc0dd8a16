/* Stand-in for FreeRTOS's FreeRTOS.h as ESP-IDF 5.x ships it
 * (components/freertos/FreeRTOS-Kernel/include/freertos/FreeRTOS.h, with
 * portmacro.h and projdefs.h): the types and macros the adapter uses. */
#ifndef STAND_IN_FREERTOS_H_
#define STAND_IN_FREERTOS_H_

#include <stdint.h>

typedef int BaseType_t;      /* portmacro.h */
typedef uint32_t TickType_t; /* portmacro.h */
#define pdFALSE ((BaseType_t)0)
#define pdTRUE ((BaseType_t)1)
#define portMAX_DELAY ((TickType_t)0xffffffffUL)
#define configTICK_RATE_HZ 100 /* ESP-IDF's default CONFIG_FREERTOS_HZ */
#define pdMS_TO_TICKS(xTimeInMs) \
  ((TickType_t)(((TickType_t)(xTimeInMs) * (TickType_t)configTICK_RATE_HZ) / (TickType_t)1000U))

#endif /* STAND_IN_FREERTOS_H_ */
