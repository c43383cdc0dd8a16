/* rgb565pack_zephyr: draws a picture of a TABLE.BIN and BMPDATA.BIN pair on a
 * Zephyr display (display_write), for Zephyr 3.6, 3.7 LTS and 4.x.
 *
 * Synopsis:
 *
 *   const struct device *display = DEVICE_DT_GET(DT_CHOSEN(zephyr_display));
 *   static uint8_t buffer[4096];                        one block of whole rows
 *   rgb565pack_byte_order order;
 *   if (rgb565pack_zephyr_panel_order(display, &order) == 0) {       RGB565 panels only
 *     rgb565pack_zephyr_draw(display, &files, &picture, x, y, NULL,  NULL: the whole panel
 *                            order, buffer, sizeof buffer);
 *   }
 *
 * Byte order: a parameter of the draw, because Zephyr's drivers disagree.
 * rgb565pack_zephyr_panel_order() gives the default, the order that the
 * panel's current pixel format names in the release's display.h:
 *   - Zephyr 4.4 on: PIXEL_FORMAT_RGB_565 is little-endian
 *     (RGB565PACK_LOW_BYTE_FIRST), PIXEL_FORMAT_RGB_565X big-endian
 *     (RGB565PACK_HIGH_BYTE_FIRST);
 *   - before 4.4: PIXEL_FORMAT_RGB_565 is documented big-endian
 *     (RGB565PACK_HIGH_BYTE_FIRST).
 * A driver that reads it the other way shows wrong colours with banding: pass
 * the other order. PIXEL_FORMAT_BGR_565 before 4.4 names blue in the high
 * bits, and any other format is not RGB565: both are refused.
 *
 * Stored order: rgb565pack_zephyr_draw_stored takes how BMPDATA.BIN holds the
 * pixels ((rgb565pack_byte_order)RGB565PACK_PIXELS_HIGH_BYTE_FIRST from
 * pictures.h) and swaps them only when `order` differs; when the two agree
 * and the pair is in memory, a NULL buffer draws in place: display_write gets
 * the data's own bytes (buffer_size still caps a block).
 *
 * The draw zero-initialises each display_buffer_descriptor and, from Zephyr
 * 4.1 on (where the field exists), sets frame_incomplete on every block but
 * the last. display_write has taken or sent the block when it returns, so one
 * buffer does and nothing waits.
 *
 * On error: rgb565pack_zephyr_panel_order returns -ENOTSUP for a panel that
 * is not RGB565; rgb565pack_zephyr_draw returns RGB565PACK_BAD_ARGUMENT for
 * such a panel, a null pointer or a `screen` not on the panel, and
 * RGB565PACK_SINK_FAILED when display_write fails; the reader's other
 * statuses come through as they are. */
#ifndef RGB565PACK_ZEPHYR_H_
#define RGB565PACK_ZEPHYR_H_

#include <zephyr/device.h>

#include "rgb565pack_reader.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Sets *order to the byte order that the panel's current pixel format names
 * (above); 0, or -ENOTSUP when that format is not RGB565. */
int rgb565pack_zephyr_panel_order(const struct device *display, rgb565pack_byte_order *order);

/* Draws `picture` with its top-left pixel at (x, y), clipped to `screen`
 * (NULL: the whole panel; else it must lie on the panel), through one buffer
 * of buffer_size bytes, in byte order `order`. */
rgb565pack_status rgb565pack_zephyr_draw(const struct device *display,
                                         const rgb565pack_files *files,
                                         const rgb565pack_picture *picture, int32_t x, int32_t y,
                                         const rgb565pack_area *screen, rgb565pack_byte_order order,
                                         uint8_t *buffer, uint32_t buffer_size);

/* rgb565pack_zephyr_draw for pixels stored in `stored_order`, in place with
 * a NULL buffer (above); RGB565PACK_BAD_ARGUMENT for a NULL buffer where the
 * draw cannot be in place. */
rgb565pack_status rgb565pack_zephyr_draw_stored(
    const struct device *display, const rgb565pack_files *files, const rgb565pack_picture *picture,
    int32_t x, int32_t y, const rgb565pack_area *screen, rgb565pack_byte_order stored_order,
    rgb565pack_byte_order order, uint8_t *buffer, uint32_t buffer_size);

#ifdef __cplusplus
}
#endif

#endif /* RGB565PACK_ZEPHYR_H_ */
