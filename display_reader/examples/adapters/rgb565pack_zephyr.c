/* rgb565pack_zephyr: draw a picture of the pair through Zephyr's display API.
 * Written against Zephyr's include/zephyr/drivers/display.h (display_write,
 * struct display_buffer_descriptor with frame_incomplete); not compiled here:
 * no Zephyr SDK.
 *
 * - The descriptor is zero-initialised, so that fields this code does not set
 *   (frame_incomplete in older releases, any added later) are defined.
 * - frame_incomplete is true on every block but the last of the frame: the
 *   last block ends at the clipped picture's bottom edge (see
 *   display_reader/examples/draw_to_ppm.c).
 * - Byte order: PIXEL_FORMAT_RGB_565 was documented as big-endian ("in case a
 *   pixel format consists out of multiple bytes the byte order is big
 *   endian"): RGB565PACK_HIGH_BYTE_FIRST. Releases that define
 *   PIXEL_FORMAT_RGB_565X redefined RGB_565 as little-endian
 *   (RGB565PACK_LOW_BYTE_FIRST) and named the big-endian one RGB_565X
 *   (RGB565PACK_HIGH_BYTE_FIRST). rgb565pack_zephyr_order() picks by the
 *   panel's current format and the release.
 * - display_write copies or sends the block before it returns, so no wait is
 *   needed and one buffer does.
 */
#include <zephyr/drivers/display.h>

#include "rgb565pack_reader.h"

struct rgb565pack_zephyr {
  const struct device *display;
  int64_t bottom; /* the clipped picture's bottom edge */
};

rgb565pack_byte_order rgb565pack_zephyr_order(const struct device *display) {
  struct display_capabilities capabilities = {0};
  display_get_capabilities(display, &capabilities);
#ifdef PANEL_PIXEL_FORMAT_RGB_565X /* defined beside PIXEL_FORMAT_RGB_565X */
  return capabilities.current_pixel_format == PIXEL_FORMAT_RGB_565X ? RGB565PACK_HIGH_BYTE_FIRST
                                                                    : RGB565PACK_LOW_BYTE_FIRST;
#else
  (void)capabilities;
  return RGB565PACK_HIGH_BYTE_FIRST; /* RGB_565 is big-endian here */
#endif
}

static int sink(void *context, const rgb565pack_area *area, const uint8_t *pixels) {
  struct rgb565pack_zephyr *panel = context;
  struct display_buffer_descriptor desc = {0};
  desc.buf_size = 2u * area->width * area->height;
  desc.width = area->width;
  desc.height = area->height;
  desc.pitch = area->width;
  desc.frame_incomplete = (int64_t)area->y + area->height != panel->bottom;
  return display_write(panel->display, (uint16_t)area->x, (uint16_t)area->y, &desc, pixels) == 0
             ? 0
             : 1;
}

/* Draws `picture` at (x, y) through `screen`, which must lie on the panel. */
rgb565pack_status rgb565pack_zephyr_draw(const struct device *display,
                                         const rgb565pack_files *files,
                                         const rgb565pack_picture *picture, int32_t x, int32_t y,
                                         const rgb565pack_area *screen, uint8_t *buffer,
                                         uint32_t buffer_size) {
  struct rgb565pack_zephyr panel = {display, (int64_t)y + picture->ysize};
  if (panel.bottom > (int64_t)screen->y + screen->height) {
    panel.bottom = (int64_t)screen->y + screen->height;
  }
  return rgb565pack_draw(files, picture, x, y, screen, rgb565pack_zephyr_order(display), buffer,
                         NULL, buffer_size, sink, NULL, &panel);
}
