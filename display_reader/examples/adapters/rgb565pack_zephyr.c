/* rgb565pack_zephyr: see rgb565pack_zephyr.h. */
#include "rgb565pack_zephyr.h"

#include <errno.h>
#include <zephyr/drivers/display.h>

/* The build writes version.h, from version.h.in, into its include/generated
 * folder: as zephyr/version.h from Zephyr 3.7 on, as version.h before (3.7 and
 * 4.0 keep the old name too while CONFIG_LEGACY_GENERATED_INCLUDE_PATH is on,
 * its default there). Zephyr's compilers (GCC 10 on, Clang) know
 * __has_include. */
#if defined(__has_include)
#if __has_include(<zephyr/version.h>)
#include <zephyr/version.h>
#else
#include <version.h>
#endif
#else
#include <version.h>
#endif
#if !defined(ZEPHYR_VERSION_CODE) || !defined(ZEPHYR_VERSION)
#error "rgb565pack_zephyr needs Zephyr's generated version.h (Zephyr 3.6 or later)"
#endif

/* display_buffer_descriptor has frame_incomplete from Zephyr 4.1 on. */
#if ZEPHYR_VERSION_CODE >= ZEPHYR_VERSION(4, 1, 0)
#define HAS_FRAME_INCOMPLETE 1
#else
#define HAS_FRAME_INCOMPLETE 0
#endif

/* Zephyr 4.4 renamed BGR_565 to RGB_565X, the byte-swapped RGB_565, and
 * RGB_565 became little-endian; the devicetree macro came with it. */
#ifdef PANEL_PIXEL_FORMAT_RGB_565X
#define HAS_RGB_565X 1
#else
#define HAS_RGB_565X 0
#endif

/* Context that rgb565pack_zephyr_draw hands to sink through rgb565pack_draw. It lives on the
   draw's stack, so it is valid only until that call returns. */
struct panel {
  const struct device *display;
  int64_t bottom; /* the clipped picture's bottom edge: the last block ends there */
};

/* Reads the format from the display's capabilities on each call. On -ENOTSUP, *order is left
   unwritten, so check the result before using it. */
int rgb565pack_zephyr_panel_order(const struct device *display, rgb565pack_byte_order *order) {
  struct display_capabilities capabilities = {0};
  display_get_capabilities(display, &capabilities);
#if HAS_RGB_565X
  if (capabilities.current_pixel_format == PIXEL_FORMAT_RGB_565X) {
    *order = RGB565PACK_HIGH_BYTE_FIRST;
    return 0;
  }
  if (capabilities.current_pixel_format == PIXEL_FORMAT_RGB_565) {
    *order = RGB565PACK_LOW_BYTE_FIRST;
    return 0;
  }
#else
  if (capabilities.current_pixel_format == PIXEL_FORMAT_RGB_565) {
    *order = RGB565PACK_HIGH_BYTE_FIRST;
    return 0;
  }
#endif
  return -ENOTSUP;
}

static int sink(void *context, const rgb565pack_area *area, const uint8_t *pixels) {
  const struct panel *panel = (const struct panel *)context;
  struct display_buffer_descriptor desc = {0};
  /* Two bytes per RGB565 pixel: a block of 200 x 10 gives 4000. */
  desc.buf_size = 2u * area->width * area->height;
  desc.width = area->width;
  desc.height = area->height;
  /* The pitch counts pixels, not bytes; it equals the width because the block's rows follow each
     other without padding. */
  desc.pitch = area->width;
#if HAS_FRAME_INCOMPLETE
  /* With y = -10, ysize 240 and a 180-row screen, bottom is 180: a block at y 160 of height 10
     ends at 170 and is incomplete, while one at 170 ends at 180 and closes the frame. */
  desc.frame_incomplete = (int64_t)area->y + area->height != panel->bottom;
#endif
  return display_write(panel->display, (uint16_t)area->x, (uint16_t)area->y, &desc, pixels) == 0
             ? 0
             : 1;
}

rgb565pack_status rgb565pack_zephyr_draw(const struct device *display,
                                         const rgb565pack_files *files,
                                         const rgb565pack_picture *picture, int32_t x, int32_t y,
                                         const rgb565pack_area *screen, rgb565pack_byte_order order,
                                         uint8_t *buffer, uint32_t buffer_size) {
  if (buffer == NULL) return RGB565PACK_BAD_ARGUMENT; /* it always copies */
  return rgb565pack_zephyr_draw_stored(display, files, picture, x, y, screen,
                                       RGB565PACK_LOW_BYTE_FIRST, order, buffer, buffer_size);
}

rgb565pack_status rgb565pack_zephyr_draw_stored(
    const struct device *display, const rgb565pack_files *files, const rgb565pack_picture *picture,
    int32_t x, int32_t y, const rgb565pack_area *screen, rgb565pack_byte_order stored_order,
    rgb565pack_byte_order order, uint8_t *buffer, uint32_t buffer_size) {
  struct display_capabilities capabilities = {0};
  rgb565pack_byte_order panel_order;
  rgb565pack_area whole;
  struct panel panel;
  if (display == NULL || picture == NULL) return RGB565PACK_BAD_ARGUMENT;
  if (rgb565pack_zephyr_panel_order(display, &panel_order) != 0) return RGB565PACK_BAD_ARGUMENT;
  display_get_capabilities(display, &capabilities);
  whole.x = 0;
  whole.y = 0;
  whole.width = capabilities.x_resolution;
  whole.height = capabilities.y_resolution;
  if (screen == NULL) {
    screen = &whole;
  } else if (screen->x < 0 || screen->y < 0 ||
             (int64_t)screen->x + screen->width > capabilities.x_resolution ||
             (int64_t)screen->y + screen->height > capabilities.y_resolution) {
    return RGB565PACK_BAD_ARGUMENT; /* display_write takes 16-bit positions on the panel */
  }
  panel.display = display;
  panel.bottom = (int64_t)y + picture->ysize;
  if (panel.bottom > (int64_t)screen->y + screen->height) {
    panel.bottom = (int64_t)screen->y + screen->height;
  }
  return rgb565pack_draw_stored(files, picture, x, y, screen, stored_order, order, buffer, NULL,
                                buffer_size, sink, NULL, &panel);
}
