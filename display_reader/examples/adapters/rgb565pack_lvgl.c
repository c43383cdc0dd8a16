/* rgb565pack_lvgl: see rgb565pack_lvgl.h. */
#include "rgb565pack_lvgl.h"

#include <string.h>

#if LVGL_VERSION_MAJOR > 9 || (LVGL_VERSION_MAJOR == 9 && LVGL_VERSION_MINOR >= 2)
/* 9.2 moved the decoder's structures into the private headers. */
#include "src/lvgl_private.h"
#endif

/* LVGL's own order of RGB565 in memory: 9's is the processor's uint16_t; 8's
 * is swapped with LV_COLOR_16_SWAP 1 (on the little-endian processors it is
 * used on). */
#if LVGL_VERSION_MAJOR >= 9
#define LVGL_ORDER (LV_BIG_ENDIAN_SYSTEM ? RGB565PACK_HIGH_BYTE_FIRST : RGB565PACK_LOW_BYTE_FIRST)
#else
#define LVGL_ORDER (LV_COLOR_16_SWAP ? RGB565PACK_HIGH_BYTE_FIRST : RGB565PACK_LOW_BYTE_FIRST)
#endif

/* LVGL 9.3 on draws RGB565_SWAPPED images: the other order, in place. */
#if LVGL_VERSION_MAJOR > 9 || (LVGL_VERSION_MAJOR == 9 && LVGL_VERSION_MINOR >= 3)
#if LV_DRAW_SW_SUPPORT_RGB565_SWAPPED
#define HAS_SWAPPED 1
#endif
#endif
#ifndef HAS_SWAPPED
#define HAS_SWAPPED 0
#endif

/* Fills `image` for `pixels`, which hold the picture in `order`: 0 where LVGL
 * has no such format, or (LVGL 8) the picture is too large. */
static int describe(const rgb565pack_picture *picture, const uint8_t *pixels,
                    rgb565pack_byte_order order, rgb565pack_lvgl_image_dsc *image) {
  if (pixels == NULL || ((uintptr_t)pixels & 1u) != 0) return 0;
  if (order != LVGL_ORDER && !HAS_SWAPPED) return 0;
  memset(image, 0, sizeof *image);
#if LVGL_VERSION_MAJOR >= 9
  image->header.magic = LV_IMAGE_HEADER_MAGIC;
#if HAS_SWAPPED
  image->header.cf = order == LVGL_ORDER ? LV_COLOR_FORMAT_RGB565 : LV_COLOR_FORMAT_RGB565_SWAPPED;
#else
  image->header.cf = LV_COLOR_FORMAT_RGB565;
#endif
  image->header.w = picture->xsize;
  image->header.h = picture->ysize;
  image->header.stride = 2u * picture->xsize;
#else
  if (picture->xsize > 2047 || picture->ysize > 2047) return 0; /* 11-bit fields */
  image->header.always_zero = 0;
  image->header.cf = LV_IMG_CF_TRUE_COLOR;
  image->header.w = picture->xsize;
  image->header.h = picture->ysize;
#endif
  image->data_size = 2u * picture->xsize * picture->ysize;
  image->data = pixels;
  return 1;
}

int rgb565pack_lvgl_image(const rgb565pack_files *files, const rgb565pack_picture *picture,
                          rgb565pack_lvgl_image_dsc *image) {
  return rgb565pack_lvgl_image_stored(files, picture, RGB565PACK_LOW_BYTE_FIRST, image);
}

int rgb565pack_lvgl_image_stored(const rgb565pack_files *files, const rgb565pack_picture *picture,
                                 rgb565pack_byte_order stored_order,
                                 rgb565pack_lvgl_image_dsc *image) {
  return describe(picture, rgb565pack_pixels(files, picture), stored_order, image);
}

int rgb565pack_lvgl_image_copy(const rgb565pack_files *files, const rgb565pack_picture *picture,
                               rgb565pack_byte_order stored_order, uint8_t *pixels,
                               uint32_t pixels_size, rgb565pack_lvgl_image_dsc *image) {
  rgb565pack_area all;
  if (picture == NULL || pixels == NULL ||
      (uint32_t)picture->xsize * picture->ysize > pixels_size / 2u) {
    return 0;
  }
  all.x = 0;
  all.y = 0;
  all.width = picture->xsize;
  all.height = picture->ysize;
  if (((uintptr_t)pixels & 1u) != 0 ||
      rgb565pack_read_rect_stored(files, picture, &all, stored_order, LVGL_ORDER, pixels) !=
          RGB565PACK_OK) {
    return 0;
  }
  return describe(picture, pixels, LVGL_ORDER, image);
}

#if LVGL_VERSION_MAJOR >= 9

/* Marks a descriptor as a rgb565pack_lvgl_source; LVGL leaves user flags alone. */
#define SOURCE_FLAG LV_IMAGE_FLAGS_USER1

void rgb565pack_lvgl_source_init(rgb565pack_lvgl_source *source, const rgb565pack_files *files,
                                 const rgb565pack_picture *picture) {
  rgb565pack_lvgl_source_init_stored(source, files, picture, RGB565PACK_LOW_BYTE_FIRST);
}

void rgb565pack_lvgl_source_init_stored(rgb565pack_lvgl_source *source,
                                        const rgb565pack_files *files,
                                        const rgb565pack_picture *picture,
                                        rgb565pack_byte_order stored_order) {
  memset(source, 0, sizeof *source);
  source->image.header.magic = LV_IMAGE_HEADER_MAGIC;
  source->image.header.cf = LV_COLOR_FORMAT_RGB565;
  source->image.header.flags = SOURCE_FLAG;
  source->image.header.w = picture->xsize;
  source->image.header.h = picture->ysize;
  source->image.header.stride = 2u * picture->xsize;
  /* LVGL only asks that data is not NULL; no other decoder takes the flag. */
  source->image.data = (const uint8_t *)source;
  source->files = files;
  source->picture = *picture;
  source->stored_order = stored_order;
}

/* The source, if `src` is one of ours. */
static const rgb565pack_lvgl_source *ours(const void *src) {
  const lv_image_dsc_t *image = (const lv_image_dsc_t *)src;
  if (src == NULL || lv_image_src_get_type(src) != LV_IMAGE_SRC_VARIABLE) return NULL;
  if ((image->header.flags & SOURCE_FLAG) == 0 || image->data != (const uint8_t *)src) return NULL;
  return (const rgb565pack_lvgl_source *)src;
}

/* 9.0 and 9.1 hand info_cb the source; 9.2 on, the decoder descriptor. */
#if LVGL_VERSION_MAJOR == 9 && LVGL_VERSION_MINOR < 2
static lv_result_t decoder_info(lv_image_decoder_t *decoder, const void *src,
                                lv_image_header_t *header) {
#else
static lv_result_t decoder_info(lv_image_decoder_t *decoder, lv_image_decoder_dsc_t *dsc,
                                lv_image_header_t *header) {
  const void *src = dsc->src;
#endif
  const rgb565pack_lvgl_source *source = ours(src);
  LV_UNUSED(decoder);
  if (source == NULL) return LV_RESULT_INVALID;
  *header = source->image.header;
  return LV_RESULT_OK;
}

/* Nothing is decoded at open: LVGL then asks for rows through get_area. */
static lv_result_t decoder_open(lv_image_decoder_t *decoder, lv_image_decoder_dsc_t *dsc) {
  LV_UNUSED(decoder);
  if (ours(dsc->src) == NULL) return LV_RESULT_INVALID;
  dsc->user_data = (void *)ours(dsc->src);
  return LV_RESULT_OK;
}

/* One row of `full_area` a call, as LVGL's own incremental decoders do. */
static lv_result_t decoder_get_area(lv_image_decoder_t *decoder, lv_image_decoder_dsc_t *dsc,
                                    const lv_area_t *full_area, lv_area_t *decoded_area) {
  const rgb565pack_lvgl_source *source = (const rgb565pack_lvgl_source *)dsc->user_data;
  lv_draw_buf_t *decoded = (lv_draw_buf_t *)dsc->decoded;
  const int32_t width = lv_area_get_width(full_area);
  rgb565pack_area rect;
  LV_UNUSED(decoder);
  if (decoded_area->y1 == LV_COORD_MIN) {
    *decoded_area = *full_area;
    decoded_area->y2 = decoded_area->y1;
    if (decoded != NULL && (int32_t)decoded->header.w != width) {
      lv_draw_buf_destroy(decoded);
      decoded = NULL;
    }
    if (decoded == NULL) {
      decoded = lv_draw_buf_create((uint32_t)width, 1, LV_COLOR_FORMAT_RGB565, LV_STRIDE_AUTO);
      if (decoded == NULL) return LV_RESULT_INVALID;
    }
    dsc->decoded = decoded;
  } else {
    decoded_area->y1++;
    decoded_area->y2++;
  }
  if (decoded_area->y1 > full_area->y2) return LV_RESULT_INVALID;
  rect.x = decoded_area->x1;
  rect.y = decoded_area->y1;
  rect.width = (uint16_t)width;
  rect.height = 1;
  /* LVGL's RGB565 is a uint16_t in the processor's order. */
  return rgb565pack_read_rect_stored(source->files, &source->picture, &rect, source->stored_order,
                                     LVGL_ORDER, decoded->data) == RGB565PACK_OK
             ? LV_RESULT_OK
             : LV_RESULT_INVALID;
}

static void decoder_close(lv_image_decoder_t *decoder, lv_image_decoder_dsc_t *dsc) {
  LV_UNUSED(decoder);
  if (dsc->decoded != NULL) lv_draw_buf_destroy((lv_draw_buf_t *)dsc->decoded);
  dsc->decoded = NULL;
}

void rgb565pack_lvgl_decoder_init(void) {
  lv_image_decoder_t *decoder = lv_image_decoder_create();
  lv_image_decoder_set_info_cb(decoder, decoder_info);
  lv_image_decoder_set_open_cb(decoder, decoder_open);
  lv_image_decoder_set_get_area_cb(decoder, decoder_get_area);
  lv_image_decoder_set_close_cb(decoder, decoder_close);
}

#endif /* LVGL_VERSION_MAJOR >= 9 */
