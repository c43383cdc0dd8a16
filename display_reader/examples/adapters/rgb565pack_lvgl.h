/* rgb565pack_lvgl: pictures of a TABLE.BIN and BMPDATA.BIN pair as LVGL images.
 *
 * For LVGL 8.3 and 9.0 to 9.5 (compiled against each release's headers: see
 * README.md beside this file). Two ways:
 *
 * - Pair in flash (a memory source): no copy. rgb565pack_lvgl_image() fills
 *   an image descriptor whose data points into BMPDATA.BIN:
 *     static lv_image_dsc_t splash;            (LVGL 8: lv_img_dsc_t)
 *     if (rgb565pack_lvgl_image(&files, &picture, &splash)) lv_image_set_src(img, &splash);
 *   LVGL reads RGB565 as uint16_t values: low byte first on a little-endian
 *   processor, which is how BMPDATA.BIN stores them by default. LVGL 8 needs
 *   LV_COLOR_DEPTH 16 in lv_conf.h (its TRUE_COLOR is the display's colour;
 *   any other depth is an #error here, since LVGL would read 2-byte pixels as
 *   4-byte ones); with LV_COLOR_16_SWAP 1 its pixels are high byte first in
 *   memory, so a low-byte-first pair cannot be used in place there (returns
 *   0): pack it high byte first, or copy it (below). The data must be 2-byte
 *   aligned: link BMPDATA.BIN at an aligned address (.balign 4 before the
 *   .incbin); it fails (returns 0) on an odd address. LVGL 8's header holds at
 *   most 2047 x 2047.
 *
 * - Pair packed high byte first (--byte-order high-first; pictures.h's
 *   RGB565PACK_PIXELS_HIGH_BYTE_FIRST 1): rgb565pack_lvgl_image_stored() takes
 *   the stored order, and is in place where LVGL has that order: LVGL 8 with
 *   LV_COLOR_16_SWAP 1, LVGL 9.3 on as LV_COLOR_FORMAT_RGB565_SWAPPED (with
 *   LV_DRAW_SW_SUPPORT_RGB565_SWAPPED, LVGL's default outside Kconfig builds).
 *   Elsewhere it returns 0.
 *
 * - A copy in RAM, in LVGL's order, from either source and stored order:
 *   rgb565pack_lvgl_image_copy() reads the picture into `pixels` (2 * xsize *
 *   ysize bytes, 2-byte aligned) and makes the descriptor; for LVGL 8 with
 *   LV_COLOR_16_SWAP 1 and a low-byte-first pair, or LVGL 9.0 to 9.2 and a
 *   high-byte-first one.
 *
 * - Pair behind a read callback (an SD card), LVGL 9 only: a decoder that
 *   reads the rows LVGL asks for through rgb565pack_read_rect, one row at a
 *   time, holding one row:
 *     rgb565pack_lvgl_decoder_init();          (once, after lv_init)
 *     static rgb565pack_lvgl_source splash;
 *     rgb565pack_lvgl_source_init(&splash, &files, &picture);
 *     lv_image_set_src(img, &splash.image);
 *   rgb565pack_lvgl_source_init_stored() takes the stored order. The source
 *   and the files must outlive the image. */
#ifndef RGB565PACK_LVGL_H_
#define RGB565PACK_LVGL_H_

#include "lvgl.h"
#include "rgb565pack_reader.h"

#if LVGL_VERSION_MAJOR < 9
#if LV_COLOR_DEPTH != 16
#error "rgb565pack_lvgl needs LV_COLOR_DEPTH 16 in lv_conf.h with LVGL 8: pixels are 2 bytes"
#endif
#endif

#ifdef __cplusplus
extern "C" {
#endif

#if LVGL_VERSION_MAJOR >= 9
typedef lv_image_dsc_t rgb565pack_lvgl_image_dsc;
#else
typedef lv_img_dsc_t rgb565pack_lvgl_image_dsc;
#endif

/* Fills `image` for picture `picture` of a pair in memory. Returns 1, or 0 for
 * a callback source, a misaligned picture, or (LVGL 8) one too large. */
int rgb565pack_lvgl_image(const rgb565pack_files *files, const rgb565pack_picture *picture,
                          rgb565pack_lvgl_image_dsc *image);

/* As rgb565pack_lvgl_image, for pixels stored in `stored_order`: 0 also where
 * LVGL has no format of that order (above). */
int rgb565pack_lvgl_image_stored(const rgb565pack_files *files, const rgb565pack_picture *picture,
                                 rgb565pack_byte_order stored_order,
                                 rgb565pack_lvgl_image_dsc *image);

/* Reads the picture, stored in `stored_order`, into `pixels` (pixels_size
 * bytes, at least 2 * xsize * ysize, 2-byte aligned) in LVGL's own order, and
 * fills `image` for it. Returns 1, or 0 when `pixels` is too small or
 * misaligned, a read fails, or (LVGL 8) the picture is too large. */
int rgb565pack_lvgl_image_copy(const rgb565pack_files *files, const rgb565pack_picture *picture,
                               rgb565pack_byte_order stored_order, uint8_t *pixels,
                               uint32_t pixels_size, rgb565pack_lvgl_image_dsc *image);

#if LVGL_VERSION_MAJOR >= 9
typedef struct rgb565pack_lvgl_source {
  lv_image_dsc_t image; /* first: what LVGL is given; its data points back here */
  const rgb565pack_files *files;
  rgb565pack_picture picture;
  rgb565pack_byte_order stored_order; /* BMPDATA.BIN's */
} rgb565pack_lvgl_source;

void rgb565pack_lvgl_source_init(rgb565pack_lvgl_source *source, const rgb565pack_files *files,
                                 const rgb565pack_picture *picture);
void rgb565pack_lvgl_source_init_stored(rgb565pack_lvgl_source *source,
                                        const rgb565pack_files *files,
                                        const rgb565pack_picture *picture,
                                        rgb565pack_byte_order stored_order);
void rgb565pack_lvgl_decoder_init(void);
#endif

#ifdef __cplusplus
}
#endif

#endif /* RGB565PACK_LVGL_H_ */
