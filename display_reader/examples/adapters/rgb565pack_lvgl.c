/* rgb565pack_lvgl: see rgb565pack_lvgl.h. */
#include "rgb565pack_lvgl.h"

#include <string.h>

#if LVGL_VERSION_MAJOR > 9 || (LVGL_VERSION_MAJOR == 9 && LVGL_VERSION_MINOR >= 2)
/* 9.2 moved the decoder's structures into the private headers. */
#include "src/lvgl_private.h"
#endif

int rgb565pack_lvgl_image(const rgb565pack_files *files, const rgb565pack_picture *picture,
                          rgb565pack_lvgl_image_dsc *image) {
  const uint8_t *pixels = rgb565pack_pixels(files, picture);
  if (pixels == NULL || ((uintptr_t)pixels & 1u) != 0) return 0;
  memset(image, 0, sizeof *image);
#if LVGL_VERSION_MAJOR >= 9
  image->header.magic = LV_IMAGE_HEADER_MAGIC;
  image->header.cf = LV_COLOR_FORMAT_RGB565;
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

#if LVGL_VERSION_MAJOR >= 9

/* Marks a descriptor as a rgb565pack_lvgl_source; LVGL leaves user flags alone. */
#define SOURCE_FLAG LV_IMAGE_FLAGS_USER1

void rgb565pack_lvgl_source_init(rgb565pack_lvgl_source *source, const rgb565pack_files *files,
                                 const rgb565pack_picture *picture) {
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
  return rgb565pack_read_rect(source->files, &source->picture, &rect,
                              LV_BIG_ENDIAN_SYSTEM ? RGB565PACK_HIGH_BYTE_FIRST
                                                   : RGB565PACK_LOW_BYTE_FIRST,
                              decoded->data) == RGB565PACK_OK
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
