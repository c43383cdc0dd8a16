/* Stand-in for Zephyr's include/zephyr/drivers/display.h and
 * include/zephyr/dt-bindings/display/panel.h: what rgb565pack_zephyr.c uses,
 * in the releases it supports. The real file does not include version.h, and
 * neither does this one: the release it stands for is given as
 * -DSTAND_IN_ZEPHYR_RELEASE=<(major << 16) + (minor << 8) + patch>, beside the
 * generated version.h of that release (../../../generated/). */
#ifndef STAND_IN_ZEPHYR_DISPLAY_H_
#define STAND_IN_ZEPHYR_DISPLAY_H_

#include <stdbool.h>
#include <stdint.h>
#include <zephyr/device.h>

#ifndef STAND_IN_ZEPHYR_RELEASE
#error "give the Zephyr release of display.h: -DSTAND_IN_ZEPHYR_RELEASE=..."
#endif
#define STAND_IN_ZEPHYR(a, b, c) (((a) << 16) + ((b) << 8) + (c))

#if STAND_IN_ZEPHYR_RELEASE >= STAND_IN_ZEPHYR(4, 4, 0)
/* dt-bindings/display/panel.h v4.4.0: BGR_565 renamed RGB_565X, the
 * byte-swapped RGB_565 */
#define PANEL_PIXEL_FORMAT_RGB_565X (0x1 << 5)
enum display_pixel_format {
  PIXEL_FORMAT_RGB_888 = 1 << 0,
  PIXEL_FORMAT_ARGB_8888 = 1 << 3,
  PIXEL_FORMAT_RGB_565 = 1 << 4,  /* little-endian */
  PIXEL_FORMAT_RGB_565X = 1 << 5, /* big-endian */
  PIXEL_FORMAT_L_8 = 1 << 6
};
#else
/* display.h v3.6.0 to v4.3.0: "In case a pixel format consists out of
 * multiple bytes the byte order is big endian." */
enum display_pixel_format {
  PIXEL_FORMAT_RGB_888 = 1 << 0,
  PIXEL_FORMAT_ARGB_8888 = 1 << 3,
  PIXEL_FORMAT_RGB_565 = 1 << 4,
  PIXEL_FORMAT_BGR_565 = 1 << 5,
  PIXEL_FORMAT_L_8 = 1 << 6
};
#endif

/* display.h v3.6.0 on */
enum display_orientation { DISPLAY_ORIENTATION_NORMAL };
struct display_capabilities {
  uint16_t x_resolution;
  uint16_t y_resolution;
  uint32_t supported_pixel_formats;
  uint32_t screen_info;
  enum display_pixel_format current_pixel_format;
  enum display_orientation current_orientation;
};

struct display_buffer_descriptor {
  uint32_t buf_size;
  uint16_t width;
  uint16_t height;
  uint16_t pitch;
#if STAND_IN_ZEPHYR_RELEASE >= STAND_IN_ZEPHYR(4, 1, 0)
  bool frame_incomplete; /* v4.1.0 on */
#endif
};

/* display.h: static inline functions that call the driver's API; the
 * stand-in declares them, and a test may define them. */
int display_write(const struct device *dev, const uint16_t x, const uint16_t y,
                  const struct display_buffer_descriptor *desc, const void *buf);
void display_get_capabilities(const struct device *dev, struct display_capabilities *capabilities);

#endif /* STAND_IN_ZEPHYR_DISPLAY_H_ */
