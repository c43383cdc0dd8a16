/* Stand-in for FreeRTOS's semphr.h (ESP-IDF 5.x). There these are macros over
 * the queue functions; here functions, which the host test's model defines. */
#ifndef STAND_IN_SEMPHR_H_
#define STAND_IN_SEMPHR_H_

#include "FreeRTOS.h"

typedef struct QueueDefinition *SemaphoreHandle_t; /* queue.h: QueueHandle_t */
SemaphoreHandle_t xSemaphoreCreateBinary(void);
BaseType_t xSemaphoreTake(SemaphoreHandle_t xSemaphore, TickType_t xBlockTime);
BaseType_t xSemaphoreGiveFromISR(SemaphoreHandle_t xSemaphore,
                                 BaseType_t *pxHigherPriorityTaskWoken);
void vSemaphoreDelete(SemaphoreHandle_t xSemaphore);

#endif /* STAND_IN_SEMPHR_H_ */
