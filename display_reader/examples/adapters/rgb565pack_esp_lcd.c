/* rgb565pack_esp_lcd: draw a picture of the pair on an ESP-IDF esp_lcd panel
 * (SPI or i80). Written against ESP-IDF 5.x's esp_lcd (esp_lcd_panel_ops.h,
 * esp_lcd_panel_io.h); not compiled here: no ESP-IDF toolchain.
 *
 * - esp_lcd_panel_draw_bitmap(panel, x_start, y_start, x_end, y_end, data)
 *   takes exclusive ends, and only queues the transfer.
 * - on_color_trans_done runs in an interrupt when a color transfer is done:
 *   it gives that buffer's semaphore with xSemaphoreGiveFromISR, and returns
 *   whether a higher-priority task woke. Transfers finish in the order they
 *   were queued, and the reader alternates its two buffers, so the callback
 *   knows which buffer finished.
 * - RGB565PACK_HIGH_BYTE_FIRST: SPI and i80 panels take the bytes as sent,
 *   high byte first.
 * - The panel IO's trans_queue_depth must be at least 2, and the buffers
 *   DMA-capable (heap_caps_malloc(..., MALLOC_CAP_DMA), or internal RAM).
 *
 *   rgb565pack_esp_lcd lcd;
 *   rgb565pack_esp_lcd_init(&lcd, panel, io);        // registers the callback
 *   rgb565pack_esp_lcd_draw(&lcd, &files, &picture, x, y, &screen, buffers);
 */
#include "esp_attr.h"
#include "esp_lcd_panel_io.h"
#include "esp_lcd_panel_ops.h"
#include "freertos/FreeRTOS.h"
#include "freertos/semphr.h"
#include "rgb565pack_reader.h"

typedef struct rgb565pack_esp_lcd {
  esp_lcd_panel_handle_t panel;
  SemaphoreHandle_t done[2];  /* one a buffer: given when its transfer ends */
  const uint8_t *buffers[2];
  unsigned next_done;         /* which buffer's transfer ends next */
} rgb565pack_esp_lcd;

static bool IRAM_ATTR on_color_trans_done(esp_lcd_panel_io_handle_t io,
                                          esp_lcd_panel_io_event_data_t *edata, void *user_ctx) {
  rgb565pack_esp_lcd *lcd = (rgb565pack_esp_lcd *)user_ctx;
  BaseType_t woken = pdFALSE;
  (void)io;
  (void)edata;
  xSemaphoreGiveFromISR(lcd->done[lcd->next_done], &woken);
  lcd->next_done ^= 1u;
  return woken == pdTRUE;
}

static int sink(void *context, const rgb565pack_area *area, const uint8_t *pixels) {
  rgb565pack_esp_lcd *lcd = (rgb565pack_esp_lcd *)context;
  return esp_lcd_panel_draw_bitmap(lcd->panel, area->x, area->y, area->x + area->width,
                                   area->y + area->height, pixels) == ESP_OK
             ? 0
             : 1;
}

static int wait(void *context, const uint8_t *buffer) {
  rgb565pack_esp_lcd *lcd = (rgb565pack_esp_lcd *)context;
  const unsigned which = buffer == lcd->buffers[1] ? 1u : 0u;
  return xSemaphoreTake(lcd->done[which], portMAX_DELAY) == pdTRUE ? 0 : 1;
}

esp_err_t rgb565pack_esp_lcd_init(rgb565pack_esp_lcd *lcd, esp_lcd_panel_handle_t panel,
                                  esp_lcd_panel_io_handle_t io) {
  const esp_lcd_panel_io_callbacks_t callbacks = {.on_color_trans_done = on_color_trans_done};
  lcd->panel = panel;
  lcd->done[0] = xSemaphoreCreateBinary();
  lcd->done[1] = xSemaphoreCreateBinary();
  lcd->next_done = 0;
  if (lcd->done[0] == NULL || lcd->done[1] == NULL) return ESP_ERR_NO_MEM;
  return esp_lcd_panel_io_register_event_callbacks(io, &callbacks, lcd);
}

/* `buffers` holds two DMA-capable buffers of `buffer_size` bytes each. */
rgb565pack_status rgb565pack_esp_lcd_draw(rgb565pack_esp_lcd *lcd, const rgb565pack_files *files,
                                          const rgb565pack_picture *picture, int32_t x, int32_t y,
                                          const rgb565pack_area *screen, uint8_t *buffers[2],
                                          uint32_t buffer_size) {
  lcd->buffers[0] = buffers[0];
  lcd->buffers[1] = buffers[1];
  lcd->next_done = 0;
  return rgb565pack_draw(files, picture, x, y, screen, RGB565PACK_HIGH_BYTE_FIRST, buffers[0],
                         buffers[1], buffer_size, sink, wait, lcd);
}
