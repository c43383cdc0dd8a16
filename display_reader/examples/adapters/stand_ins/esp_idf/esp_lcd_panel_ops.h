/* Stand-in for ESP-IDF's components/esp_lcd/include/esp_lcd_panel_ops.h
 * (v5.0 to v5.5). See esp_idf_version.h. */
#ifndef STAND_IN_ESP_LCD_PANEL_OPS_H_
#define STAND_IN_ESP_LCD_PANEL_OPS_H_

#include "esp_lcd_panel_io.h"

/* Ends are exclusive; the colour transfer is queued, and ends later. Panel
 * drivers send the window (CASET, RASET) with esp_lcd_panel_io_tx_param
 * first, then the pixels with esp_lcd_panel_io_tx_color. */
esp_err_t esp_lcd_panel_draw_bitmap(esp_lcd_panel_handle_t panel, int x_start, int y_start,
                                    int x_end, int y_end, const void *color_data);

#endif /* STAND_IN_ESP_LCD_PANEL_OPS_H_ */
