/* Stand-in for ESP-IDF's components/esp_lcd/include/esp_lcd_panel_io.h, with
 * components/esp_common/include/esp_err.h and
 * components/esp_lcd/include/esp_lcd_types.h, which it includes. See
 * esp_idf_version.h. */
#ifndef STAND_IN_ESP_LCD_PANEL_IO_H_
#define STAND_IN_ESP_LCD_PANEL_IO_H_

#include <stdbool.h>
#include <stddef.h>

#include "esp_idf_version.h"

/* esp_err.h */
typedef int esp_err_t;
#define ESP_OK 0
#define ESP_FAIL -1
#define ESP_ERR_NO_MEM 0x101
#define ESP_ERR_INVALID_ARG 0x102

/* esp_lcd_types.h v5.0 on */
typedef struct esp_lcd_panel_io_t *esp_lcd_panel_io_handle_t;
typedef struct esp_lcd_panel_t *esp_lcd_panel_handle_t;

/* esp_lcd_panel_io.h v5.0 on: an empty struct there (a GNU extension that
 * -Wpedantic refuses), used only through pointers */
typedef struct esp_lcd_panel_io_event_data_t esp_lcd_panel_io_event_data_t;
typedef bool (*esp_lcd_panel_io_color_trans_done_cb_t)(esp_lcd_panel_io_handle_t panel_io,
                                                       esp_lcd_panel_io_event_data_t *edata,
                                                       void *user_ctx);

/* "If any queued transactions sent by esp_lcd_panel_io_tx_color() are still
 * pending when this function is called, this function will wait until they
 * are finished and the queue is empty before sending the command(s)." */
esp_err_t esp_lcd_panel_io_tx_param(esp_lcd_panel_io_handle_t io, int lcd_cmd, const void *param,
                                    size_t param_size);

#if ESP_IDF_VERSION >= ESP_IDF_VERSION_VAL(5, 0, 1)
/* esp_lcd_panel_io.h v5.0.1 on; before, the callback was only set in the
 * IO's configuration when it was made */
typedef struct {
  esp_lcd_panel_io_color_trans_done_cb_t on_color_trans_done;
} esp_lcd_panel_io_callbacks_t;
esp_err_t esp_lcd_panel_io_register_event_callbacks(esp_lcd_panel_io_handle_t io,
                                                    const esp_lcd_panel_io_callbacks_t *cbs,
                                                    void *user_ctx);
#endif

#endif /* STAND_IN_ESP_LCD_PANEL_IO_H_ */
