/* Stand-in for ESP-IDF's components/esp_lcd/include/esp_lcd_panel_commands.h
 * (v5.0 to v5.5): the MIPI DCS command that does nothing. */
#ifndef STAND_IN_ESP_LCD_PANEL_COMMANDS_H_
#define STAND_IN_ESP_LCD_PANEL_COMMANDS_H_
#define LCD_CMD_NOP 0x00
#endif /* STAND_IN_ESP_LCD_PANEL_COMMANDS_H_ */
