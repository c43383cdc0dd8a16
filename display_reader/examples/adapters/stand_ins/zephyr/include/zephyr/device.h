/* Stand-in for Zephyr's include/zephyr/device.h (3.6 to 4.4): struct device,
 * of which display.h's inline functions read `api`. See drivers/display.h. */
#ifndef STAND_IN_ZEPHYR_DEVICE_H_
#define STAND_IN_ZEPHYR_DEVICE_H_

struct device {
  const char *name;
  const void *config;
  const void *api;
  void *data;
};

#endif /* STAND_IN_ZEPHYR_DEVICE_H_ */
