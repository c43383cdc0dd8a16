/* Stand-in for LVGL's src/lvgl_private.h (9.2 on), see ../lvgl.h: from 9.2
 * the decoder descriptor is defined in src/draw/lv_image_decoder_private.h,
 * which lvgl_private.h includes. */
#ifndef STAND_IN_LVGL_PRIVATE_H_
#define STAND_IN_LVGL_PRIVATE_H_

#include "../lvgl.h"

/* src/draw/lv_image_decoder_private.h v9.2.2 (the fields the adapter uses) */
struct lv_image_decoder_dsc_t {
  lv_image_decoder_t *decoder;
  const void *src;
  lv_image_header_t header;
  const lv_draw_buf_t *decoded;
  void *user_data;
};

#endif /* STAND_IN_LVGL_PRIVATE_H_ */
