/* rgb565pack_esp_lcd: see rgb565pack_esp_lcd.h. */
#include "rgb565pack_esp_lcd.h"

#include "esp_attr.h"
#include "esp_lcd_panel_commands.h"

/* Runs in an interrupt after each colour transfer on the IO, in queue order.
 * During a draw every completion is the draw's (the IO is the draw's alone);
 * outside one, it belongs to whoever else uses the IO. */
static bool IRAM_ATTR on_color_trans_done(esp_lcd_panel_io_handle_t io,
                                          esp_lcd_panel_io_event_data_t *edata, void *user_ctx) {
  rgb565pack_esp_lcd *lcd = (rgb565pack_esp_lcd *)user_ctx;
  BaseType_t woken = pdFALSE;
  if (!lcd->drawing) {
    /* A draw whose wait timed out left transfers in flight: they finish
     * first, in order, and are that draw's, never the previous callback's
     * (LVGL would take one for the end of its own flush). */
    if (lcd->completed < lcd->queued) {
      lcd->completed++;
      return false;
    }
    return lcd->config.previous != NULL &&
           lcd->config.previous(io, edata, lcd->config.previous_context);
  }
  lcd->completed++; /* only this callback writes it during a draw */
  xSemaphoreGiveFromISR(lcd->done, &woken);
  return woken == pdTRUE;
}

/* The slot of `buffer` among the draw's two, or 2 for neither. Blocks in
 * place are the data's own bytes, each sent once, and take the slot of the
 * older transfer, which the reader has waited for (at most two in flight). */
static unsigned slot_of(const rgb565pack_esp_lcd *lcd, const uint8_t *buffer) {
  return buffer == lcd->buffers[0] ? 0u : buffer == lcd->buffers[1] ? 1u : 2u;
}

/* Queues one block; its transfer is the draw's `queued`-th. esp_lcd takes
 * exclusive ends. */
static int sink(void *context, const rgb565pack_area *area, const uint8_t *pixels) {
  rgb565pack_esp_lcd *lcd = (rgb565pack_esp_lcd *)context;
  unsigned slot = slot_of(lcd, pixels);
  if (slot == 2u) {
    if (!lcd->in_place) return 1;
    slot = lcd->tickets[0] <= lcd->tickets[1] ? 0u : 1u;
    lcd->buffers[slot] = pixels;
  }
  lcd->tickets[slot] = ++lcd->queued; /* before queuing: it may finish before the call returns */
  if (esp_lcd_panel_draw_bitmap(lcd->panel, area->x, area->y, area->x + area->width,
                                area->y + area->height, pixels) != ESP_OK) {
    lcd->tickets[slot] = 0;
    --lcd->queued;
    return 1;
  }
  return 0;
}

/* Returns once the transfer that last sent `buffer` has finished: transfers
 * finish in order, so when the draw's count of completions reaches its number. */
static int wait(void *context, const uint8_t *buffer) {
  rgb565pack_esp_lcd *lcd = (rgb565pack_esp_lcd *)context;
  const unsigned slot = slot_of(lcd, buffer);
  if (slot == 2u) return 1;
  while (lcd->completed < lcd->tickets[slot]) {
    if (xSemaphoreTake(lcd->done, lcd->config.wait_ticks) != pdTRUE) {
      lcd->timed_out = true;
      return 1;
    }
  }
  /* More completions than transfers queued: someone else's transfer ended
   * during the draw, so an earlier wait may have returned too soon. */
  return lcd->completed > lcd->queued ? 1 : 0;
}

esp_err_t rgb565pack_esp_lcd_init(rgb565pack_esp_lcd *lcd, esp_lcd_panel_handle_t panel,
                                  esp_lcd_panel_io_handle_t io,
                                  const rgb565pack_esp_lcd_config *config) {
  esp_lcd_panel_io_callbacks_t callbacks = {0};
  esp_err_t error;
  if (lcd == NULL || panel == NULL || io == NULL || config == NULL) return ESP_ERR_INVALID_ARG;
  lcd->panel = panel;
  lcd->io = io;
  lcd->config = *config;
  if (lcd->config.wait_ticks == 0) lcd->config.wait_ticks = pdMS_TO_TICKS(1000);
  lcd->drawing = false;
  lcd->timed_out = false;
  lcd->in_place = false;
  lcd->completed = 0;
  lcd->queued = 0;
  lcd->buffers[0] = lcd->buffers[1] = NULL;
  lcd->tickets[0] = lcd->tickets[1] = 0;
  lcd->done = xSemaphoreCreateBinary();
  if (lcd->done == NULL) return ESP_ERR_NO_MEM;
  callbacks.on_color_trans_done = on_color_trans_done;
  error = esp_lcd_panel_io_register_event_callbacks(io, &callbacks, lcd);
  if (error != ESP_OK) {
    vSemaphoreDelete(lcd->done);
    lcd->done = NULL;
  }
  return error;
}

rgb565pack_status rgb565pack_esp_lcd_draw(rgb565pack_esp_lcd *lcd, const rgb565pack_files *files,
                                          const rgb565pack_picture *picture, int32_t x, int32_t y,
                                          const rgb565pack_area *screen, uint8_t *buffer,
                                          uint8_t *second_buffer, uint32_t buffer_size) {
  rgb565pack_status status;
  if (lcd == NULL || lcd->done == NULL || (buffer == NULL && second_buffer != NULL)) {
    return RGB565PACK_BAD_ARGUMENT;
  }
  if (lcd->config.max_transfer_bytes != 0 && buffer_size > lcd->config.max_transfer_bytes) {
    buffer_size = (uint32_t)lcd->config.max_transfer_bytes;
  }
  /* Transfers queued before the draw finish here, and go to `previous`; so do
   * those a timed-out draw left, counted as its own. */
  if (esp_lcd_panel_io_tx_param(lcd->io, LCD_CMD_NOP, NULL, 0) != ESP_OK) {
    return RGB565PACK_SINK_FAILED;
  }
  while (xSemaphoreTake(lcd->done, 0) == pdTRUE) {
  } /* a give left by a draw that failed */
  lcd->completed = 0;
  lcd->queued = 0;
  lcd->buffers[0] = buffer;
  lcd->buffers[1] = second_buffer;
  lcd->tickets[0] = lcd->tickets[1] = 0;
  lcd->timed_out = false;
  lcd->in_place = buffer == NULL && second_buffer == NULL;
  lcd->drawing = true;
  status = rgb565pack_draw_stored(files, picture, x, y, screen, lcd->config.stored_order,
                                  lcd->config.order, buffer, second_buffer, buffer_size, sink, wait,
                                  lcd);
  /* Every transfer queued during the draw finishes here, counted: more
   * completions than the draw's transfers mean that someone else used the IO
   * meanwhile, and a wait may have returned too soon. After a timeout the IO
   * may be stuck, and the NOP would wait for ever: the draw's transfers still
   * in flight (queued - completed) are counted by the callback as they end. */
  if (!lcd->timed_out && esp_lcd_panel_io_tx_param(lcd->io, LCD_CMD_NOP, NULL, 0) != ESP_OK &&
      status == RGB565PACK_OK) {
    status = RGB565PACK_SINK_FAILED;
  }
  lcd->drawing = false;
  if (status == RGB565PACK_OK && lcd->completed != lcd->queued) status = RGB565PACK_SINK_FAILED;
  return status;
}

esp_err_t rgb565pack_esp_lcd_deinit(rgb565pack_esp_lcd *lcd) {
  esp_lcd_panel_io_callbacks_t callbacks = {0};
  esp_err_t error;
  if (lcd == NULL || lcd->done == NULL) return ESP_ERR_INVALID_ARG;
  callbacks.on_color_trans_done = lcd->config.previous;
  error =
      esp_lcd_panel_io_register_event_callbacks(lcd->io, &callbacks, lcd->config.previous_context);
  vSemaphoreDelete(lcd->done);
  lcd->done = NULL;
  return error;
}
