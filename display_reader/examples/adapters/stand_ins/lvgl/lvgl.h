/* Stand-in for LVGL's lvgl.h: the declarations rgb565pack_lvgl.c uses, as
 * LVGL 8.3 and 9.0 to 9.5 declare them, so that CI compiles the adapter with
 * -Werror for each release without LVGL. The release is chosen as LVGL's own
 * lv_version.h gives it: -DLVGL_VERSION_MAJOR=9 -DLVGL_VERSION_MINOR=2.
 * Each declaration names the file it copies (paths in LVGL's tree). Only
 * what the adapter uses is here; the real headers are compiled by hand (see
 * README.md in the adapters' folder). */
#ifndef STAND_IN_LVGL_H_
#define STAND_IN_LVGL_H_

#include <stdbool.h>
#include <stdint.h>

#if !defined(LVGL_VERSION_MAJOR) || !defined(LVGL_VERSION_MINOR)
#error "give the LVGL release: -DLVGL_VERSION_MAJOR=... -DLVGL_VERSION_MINOR=..."
#endif

#ifndef LV_COLOR_DEPTH /* lv_conf.h; src/lv_conf_internal.h defaults it to 16 */
#define LV_COLOR_DEPTH 16
#endif

#if LVGL_VERSION_MAJOR < 9 /* ---- v8.3.11 ---- */

#ifndef LV_COLOR_16_SWAP /* src/lv_conf_internal.h v8.3.11: defaults to 0 */
#define LV_COLOR_16_SWAP 0
#endif

/* src/draw/lv_img_buf.h v8.3.11 (little-endian layout) */
enum { LV_IMG_CF_TRUE_COLOR = 4 };
typedef struct {
  uint32_t cf : 5;
  uint32_t always_zero : 3;
  uint32_t reserved : 2;
  uint32_t w : 11;
  uint32_t h : 11;
} lv_img_header_t;
typedef struct {
  lv_img_header_t header;
  uint32_t data_size;
  const uint8_t *data;
} lv_img_dsc_t;

#else /* ---- 9.x ---- */

/* src/misc/lv_types.h */
#define LV_UNUSED(x) ((void)x)
typedef enum { LV_RESULT_INVALID = 0, LV_RESULT_OK } lv_result_t;
/* src/lv_conf_internal.h: defaults to 0 */
#define LV_BIG_ENDIAN_SYSTEM 0

/* src/misc/lv_area.h */
#define LV_COORD_MIN (-((1 << 29) - 1))
typedef struct {
  int32_t x1, y1, x2, y2;
} lv_area_t;
int32_t lv_area_get_width(const lv_area_t *area_p);

/* src/misc/lv_color.h; RGB565_SWAPPED from v9.3.0 */
#if LVGL_VERSION_MINOR >= 3
typedef enum { LV_COLOR_FORMAT_RGB565 = 0x12, LV_COLOR_FORMAT_RGB565_SWAPPED = 0x1B } lv_color_format_t;
/* src/lv_conf_internal.h v9.3.0 on: 1 unless a Kconfig build leaves it off */
#ifndef LV_DRAW_SW_SUPPORT_RGB565_SWAPPED
#define LV_DRAW_SW_SUPPORT_RGB565_SWAPPED 1
#endif
#else
typedef enum { LV_COLOR_FORMAT_RGB565 = 0x12 } lv_color_format_t;
#endif

/* src/draw/lv_image_dsc.h */
#define LV_IMAGE_HEADER_MAGIC (0x19)
#if LVGL_VERSION_MINOR == 0
enum { LV_IMAGE_FLAGS_USER1 = 0x1000 }; /* v9.0.0 */
#else
enum { LV_IMAGE_FLAGS_USER1 = 0x0100 }; /* v9.1.0 on */
#endif
typedef struct {
  uint32_t magic : 8;
  uint32_t cf : 8;
  uint32_t flags : 16;
  uint32_t w : 16;
  uint32_t h : 16;
  uint32_t stride : 16;
  uint32_t reserved_2 : 16;
} lv_image_header_t;
typedef struct {
  lv_image_header_t header;
  uint32_t data_size;
  const uint8_t *data;
} lv_image_dsc_t;

/* src/draw/lv_draw_buf.h */
#define LV_STRIDE_AUTO 0
typedef struct {
  lv_image_header_t header;
  uint32_t data_size;
  uint8_t *data;
} lv_draw_buf_t;
lv_draw_buf_t *lv_draw_buf_create(uint32_t w, uint32_t h, lv_color_format_t cf, uint32_t stride);
void lv_draw_buf_destroy(lv_draw_buf_t *buf);

/* src/draw/lv_image_decoder.h */
typedef enum { LV_IMAGE_SRC_VARIABLE, LV_IMAGE_SRC_FILE, LV_IMAGE_SRC_SYMBOL } lv_image_src_t;
lv_image_src_t lv_image_src_get_type(const void *src);
typedef struct lv_image_decoder_t lv_image_decoder_t;
typedef struct lv_image_decoder_dsc_t lv_image_decoder_dsc_t;
#if LVGL_VERSION_MINOR < 2
/* v9.0.0 and v9.1.0: info_cb takes the source; the structures are public */
typedef lv_result_t (*lv_image_decoder_info_f_t)(lv_image_decoder_t *decoder, const void *src,
                                                 lv_image_header_t *header);
struct lv_image_decoder_dsc_t {
  lv_image_decoder_t *decoder;
  const void *src;
  lv_image_header_t header;
  const lv_draw_buf_t *decoded;
  void *user_data;
};
#else
/* v9.2.0 on: info_cb takes the decoder descriptor, defined in
 * src/draw/lv_image_decoder_private.h (stand-in: src/lvgl_private.h) */
typedef lv_result_t (*lv_image_decoder_info_f_t)(lv_image_decoder_t *decoder,
                                                 lv_image_decoder_dsc_t *dsc,
                                                 lv_image_header_t *header);
#endif
typedef lv_result_t (*lv_image_decoder_open_f_t)(lv_image_decoder_t *decoder,
                                                 lv_image_decoder_dsc_t *dsc);
typedef lv_result_t (*lv_image_decoder_get_area_cb_t)(lv_image_decoder_t *decoder,
                                                      lv_image_decoder_dsc_t *dsc,
                                                      const lv_area_t *full_area,
                                                      lv_area_t *decoded_area);
typedef void (*lv_image_decoder_close_f_t)(lv_image_decoder_t *decoder,
                                           lv_image_decoder_dsc_t *dsc);
lv_image_decoder_t *lv_image_decoder_create(void);
void lv_image_decoder_set_info_cb(lv_image_decoder_t *decoder, lv_image_decoder_info_f_t info_cb);
void lv_image_decoder_set_open_cb(lv_image_decoder_t *decoder, lv_image_decoder_open_f_t open_cb);
void lv_image_decoder_set_get_area_cb(lv_image_decoder_t *decoder,
                                      lv_image_decoder_get_area_cb_t read_line_cb);
void lv_image_decoder_set_close_cb(lv_image_decoder_t *decoder,
                                   lv_image_decoder_close_f_t close_cb);

#endif

#endif /* STAND_IN_LVGL_H_ */
