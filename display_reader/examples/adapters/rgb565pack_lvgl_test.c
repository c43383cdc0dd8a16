/* rgb565pack_lvgl_test: the LVGL adapter's byte orders on the host, through
 * the stand-in lvgl.h, built once per configuration (LVGL 8.3 with
 * LV_COLOR_16_SWAP 0 and 1, 9.2, 9.3, 9.3 without RGB565_SWAPPED).
 *
 * For a pair stored low and high byte first, in memory and through a read
 * callback: the image in place is made exactly where LVGL has a format of the
 * stored order (and then points into the data, in that format); the copy is
 * always made, in LVGL's own order; in LVGL 9 the decoder's rows are in
 * LVGL's order. Each pixel is read back as LVGL reads its format, and must be
 * the picture's RGB565 value. Exits 0 when every check holds. */
#include "rgb565pack_lvgl.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#if LVGL_VERSION_MAJOR > 9 || (LVGL_VERSION_MAJOR == 9 && LVGL_VERSION_MINOR >= 2)
#include "src/lvgl_private.h" /* the decoder descriptor's fields */
#endif

#if LVGL_VERSION_MAJOR > 9 || (LVGL_VERSION_MAJOR == 9 && LVGL_VERSION_MINOR >= 3)
#define SWAPPED_FORMAT LV_DRAW_SW_SUPPORT_RGB565_SWAPPED
#else
#define SWAPPED_FORMAT 0
#endif

enum { kWidth = 29, kHeight = 17 };

static int passed, failed;
static const char *what = "";

static void check(int holds, const char *text) {
  if (holds) {
    ++passed;
  } else {
    ++failed;
    printf("FAILED (%s): %s\n", what, text);
  }
}

static uint8_t table_bin[16];
static uint8_t low_first[2 * kWidth * kHeight], high_first[sizeof low_first];
static uint16_t copy[kWidth * kHeight]; /* 2-byte aligned */

static unsigned value_at(int i) { return (unsigned)(i * 2654435761u >> 16) & 0xFFFFu; }

static int read_memory(void *context, uint32_t position, uint8_t *buffer, uint32_t length) {
  memcpy(buffer, (const uint8_t *)context + position, length);
  return 0;
}

/* A pixel as LVGL reads one of its format `swapped` (the other order than
 * its own) on this processor. */
static unsigned as_lvgl_reads(const uint8_t *pixel, int swapped) {
  const int high_first_in_memory =
#if LVGL_VERSION_MAJOR >= 9
      LV_BIG_ENDIAN_SYSTEM
#else
      LV_COLOR_16_SWAP
#endif
      ;
  return (high_first_in_memory != swapped) ? (unsigned)(pixel[0] << 8 | pixel[1])
                                           : (unsigned)(pixel[0] | pixel[1] << 8);
}

static int shows_picture(const uint8_t *pixels, int swapped) {
  int i, same = 1;
  for (i = 0; i < kWidth * kHeight; ++i)
    same &= as_lvgl_reads(pixels + 2 * i, swapped) == value_at(i);
  return same;
}

#if LVGL_VERSION_MAJOR >= 9
/* The stand-in's functions, as much of LVGL as the decoder calls. */
static lv_image_decoder_get_area_cb_t get_area;
static lv_image_decoder_open_f_t open_cb;
int32_t lv_area_get_width(const lv_area_t *area) { return area->x2 - area->x1 + 1; }
lv_draw_buf_t *lv_draw_buf_create(uint32_t w, uint32_t h, lv_color_format_t cf, uint32_t stride) {
  lv_draw_buf_t *buf = (lv_draw_buf_t *)calloc(1, sizeof *buf);
  (void)cf;
  (void)stride;
  buf->header.w = w;
  buf->header.h = h;
  buf->data = (uint8_t *)calloc(2u * w * h, 1);
  return buf;
}
void lv_draw_buf_destroy(lv_draw_buf_t *buf) {
  free(buf->data);
  free(buf);
}
lv_image_src_t lv_image_src_get_type(const void *src) {
  (void)src;
  return LV_IMAGE_SRC_VARIABLE;
}
static int decoder;
lv_image_decoder_t *lv_image_decoder_create(void) { return (lv_image_decoder_t *)(void *)&decoder; }
void lv_image_decoder_set_info_cb(lv_image_decoder_t *d, lv_image_decoder_info_f_t cb) {
  (void)d;
  (void)cb;
}
void lv_image_decoder_set_open_cb(lv_image_decoder_t *d, lv_image_decoder_open_f_t cb) {
  (void)d;
  open_cb = cb;
}
void lv_image_decoder_set_get_area_cb(lv_image_decoder_t *d, lv_image_decoder_get_area_cb_t cb) {
  (void)d;
  get_area = cb;
}
void lv_image_decoder_set_close_cb(lv_image_decoder_t *d, lv_image_decoder_close_f_t cb) {
  (void)d;
  (void)cb;
}

/* Decodes every row of the picture as LVGL asks for them, one a call. */
static int decodes_picture(const rgb565pack_files *files, const rgb565pack_picture *picture,
                           rgb565pack_byte_order stored_order) {
  static uint8_t rows[2 * kWidth * kHeight];
  rgb565pack_lvgl_source source;
  lv_image_decoder_dsc_t dsc;
  lv_area_t full, decoded;
  int row;
  rgb565pack_lvgl_source_init_stored(&source, files, picture, stored_order);
  memset(&dsc, 0, sizeof dsc);
  dsc.src = &source.image;
  if (open_cb(NULL, &dsc) != LV_RESULT_OK) return 0;
  full.x1 = 0;
  full.y1 = 0;
  full.x2 = kWidth - 1;
  full.y2 = kHeight - 1;
  decoded.x1 = decoded.y1 = decoded.x2 = decoded.y2 = LV_COORD_MIN;
  for (row = 0; row < kHeight; ++row) {
    if (get_area(NULL, &dsc, &full, &decoded) != LV_RESULT_OK) return 0;
    memcpy(rows + 2 * kWidth * row, dsc.decoded->data, 2 * kWidth);
  }
  lv_draw_buf_destroy((lv_draw_buf_t *)dsc.decoded);
  return shows_picture(rows, 0);
}
#endif

int main(void) {
  int i, kind, stored;
  table_bin[2] = kWidth;
  table_bin[4] = kHeight;
  for (i = 0; i < kWidth * kHeight; ++i) {
    low_first[2 * i] = high_first[2 * i + 1] = (uint8_t)value_at(i);
    low_first[2 * i + 1] = high_first[2 * i] = (uint8_t)(value_at(i) >> 8);
  }
#if LVGL_VERSION_MAJOR >= 9
  rgb565pack_lvgl_decoder_init();
#endif
  for (stored = 0; stored < 2; ++stored) {
    const rgb565pack_byte_order order =
        stored ? RGB565PACK_HIGH_BYTE_FIRST : RGB565PACK_LOW_BYTE_FIRST;
    uint8_t *data_bytes = stored ? high_first : low_first;
    for (kind = 0; kind < 2; ++kind) {
      rgb565pack_source table = {table_bin, NULL, NULL, sizeof table_bin};
      rgb565pack_source data = {NULL, read_memory, NULL, sizeof low_first};
      rgb565pack_files files;
      rgb565pack_picture picture;
      rgb565pack_lvgl_image_dsc image;
      int in_place, expect_in_place;
      if (kind == 0) data.memory = data_bytes;
      data.context = data_bytes;
      what = stored ? (kind ? "stored high first, callback" : "stored high first, memory")
                    : (kind ? "stored low first, callback" : "stored low first, memory");
      check(rgb565pack_open(&files, &table, &data) == RGB565PACK_OK &&
                rgb565pack_picture_at(&files, 0, &picture) == RGB565PACK_OK,
            "the pair");
      /* In place: where LVGL has a format of the stored order. */
#if LVGL_VERSION_MAJOR >= 9
      expect_in_place = kind == 0 && (order == (LV_BIG_ENDIAN_SYSTEM ? RGB565PACK_HIGH_BYTE_FIRST
                                                                     : RGB565PACK_LOW_BYTE_FIRST) ||
                                      SWAPPED_FORMAT);
#else
      expect_in_place = kind == 0 && order == (LV_COLOR_16_SWAP ? RGB565PACK_HIGH_BYTE_FIRST
                                                                : RGB565PACK_LOW_BYTE_FIRST);
#endif
      in_place = rgb565pack_lvgl_image_stored(&files, &picture, order, &image);
      check(in_place == expect_in_place, "the image in place exactly where LVGL has the format");
      if (in_place) {
        int swapped = 0;
#if LVGL_VERSION_MAJOR >= 9 && SWAPPED_FORMAT
        swapped = image.header.cf == LV_COLOR_FORMAT_RGB565_SWAPPED;
#endif
        check(image.data == data_bytes, "the image in place points into the data");
        check(shows_picture(image.data, swapped), "the image in place, as LVGL reads its format");
      }
      if (stored == 0) {
        check(rgb565pack_lvgl_image(&files, &picture, &image) == in_place,
              "rgb565pack_lvgl_image is the low-first case");
      }
      memset(copy, 0, sizeof copy);
      check(rgb565pack_lvgl_image_copy(&files, &picture, order, (uint8_t *)copy, sizeof copy,
                                       &image) == 1,
            "the copy");
      check(image.data == (const uint8_t *)copy && shows_picture(image.data, 0),
            "the copy, in LVGL's own format");
#if LVGL_VERSION_MAJOR >= 9
      check(image.header.cf == LV_COLOR_FORMAT_RGB565, "the copy's format");
      check(decodes_picture(&files, &picture, order), "the decoder's rows");
#endif
      check(rgb565pack_lvgl_image_copy(&files, &picture, order, (uint8_t *)copy, sizeof copy - 2,
                                       &image) == 0,
            "a copy into too small a buffer");
    }
  }
  printf("%d passed, %d failed\n", passed, failed);
  return failed != 0;
}
