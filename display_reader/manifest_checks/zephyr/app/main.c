/* src/main.c of the Zephyr application that the manifest check builds: it
 * compiles against the module's headers and the pictures packed at build
 * time. */
#include "pictures.h"
#include "rgb565pack_pair.h"
#include "rgb565pack_zephyr.h"
#ifdef LVGL_VERSION_MAJOR
#include "rgb565pack_lvgl.h"
#endif

#ifndef RGB565PACK_PIXELS_HIGH_BYTE_FIRST /* an older pictures.h */
#define RGB565PACK_PIXELS_HIGH_BYTE_FIRST 0
#endif

rgb565pack_status draw_first(const struct device *display, uint8_t *buffer, uint32_t size);

rgb565pack_status draw_first(const struct device *display, uint8_t *buffer, uint32_t size) {
  rgb565pack_source table = {rgb565pack_table, NULL, NULL, RGB565PACK_TABLE_SIZE};
  rgb565pack_source data = {rgb565pack_data, NULL, NULL, RGB565PACK_DATA_SIZE};
  rgb565pack_files files;
  rgb565pack_picture picture;
  rgb565pack_byte_order order;
  rgb565pack_status status = rgb565pack_open(&files, &table, &data);
  if (status == RGB565PACK_OK) status = rgb565pack_picture_at(&files, 0, &picture);
  if (status != RGB565PACK_OK) return status;
  if (rgb565pack_zephyr_panel_order(display, &order) != 0) return RGB565PACK_BAD_ARGUMENT;
  return rgb565pack_zephyr_draw_stored(display, &files, &picture, 0, 0, NULL,
                                       (rgb565pack_byte_order)RGB565PACK_PIXELS_HIGH_BYTE_FIRST,
                                       order, buffer, size);
}
