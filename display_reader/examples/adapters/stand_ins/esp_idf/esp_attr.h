/* Stand-in for ESP-IDF's components/esp_common/include/esp_attr.h: IRAM_ATTR
 * places a function in internal RAM, for interrupts; nothing on a host. */
#ifndef STAND_IN_ESP_ATTR_H_
#define STAND_IN_ESP_ATTR_H_
#define IRAM_ATTR
#endif /* STAND_IN_ESP_ATTR_H_ */
