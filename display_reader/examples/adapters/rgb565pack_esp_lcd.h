/* rgb565pack_esp_lcd: draws a picture of a TABLE.BIN and BMPDATA.BIN pair on an
 * ESP-IDF esp_lcd panel over SPI, i80 or I2C, with DMA, for ESP-IDF 5.0.1 to
 * 5.5 (5.0 has no esp_lcd_panel_io_register_event_callbacks: an #error).
 *
 * Synopsis:
 *
 *   static rgb565pack_esp_lcd lcd;
 *   rgb565pack_esp_lcd_config config = RGB565PACK_ESP_LCD_CONFIG_DEFAULT;
 *   config.max_transfer_bytes = bus_config.max_transfer_bytes;  i80 only
 *   config.previous = app_on_color_trans_done;                  the IO's own callback, if any
 *   config.previous_context = app_context;
 *   rgb565pack_esp_lcd_init(&lcd, panel, io, &config);          registers the callback
 *   uint8_t *a = heap_caps_malloc(4096, MALLOC_CAP_DMA), *b = ...;   b may be NULL
 *   rgb565pack_esp_lcd_draw(&lcd, &files, &picture, x, y, &screen, a, b, 4096);
 *   rgb565pack_esp_lcd_deinit(&lcd);                            gives the IO its callback back
 *
 * Byte order (config.order): RGB565PACK_HIGH_BYTE_FIRST by default, for
 * ESP-IDF's defaults: the panel takes the bytes as they are sent
 * (data_endian LCD_RGB_DATA_ENDIAN_BIG, i80 swap_color_bytes 0).
 * RGB565PACK_LOW_BYTE_FIRST for an i80 IO with swap_color_bytes = 1 (as
 * ESP-IDF's i80 example sets it) or a panel with data_endian =
 * LCD_RGB_DATA_ENDIAN_LITTLE (5.2 on).
 *
 * Stored order (config.stored_order): how BMPDATA.BIN holds the pixels, low
 * byte first unless packed with --byte-order high-first
 * ((rgb565pack_byte_order)RGB565PACK_PIXELS_HIGH_BYTE_FIRST from pictures.h).
 * The pixels are swapped only when it differs from config.order. When the two
 * agree and BMPDATA.BIN is a memory source, a draw with no buffers (NULL,
 * NULL) copies nothing: each block is sent from the data itself, which must
 * then lie where the IO's DMA can read it (internal RAM, or PSRAM where the
 * chip's DMA reaches it; not every chip's DMA reads flash), 2-byte aligned;
 * buffer_size still caps a block.
 *
 * How a buffer is known to be free: the IO calls on_color_trans_done, in an
 * interrupt, once per colour transfer, in the order they were queued, for
 * every colour transfer on the IO, whoever queued it. So:
 *   - init registers the adapter's callback, which replaces the IO's own
 *     (ESP-IDF keeps one and cannot tell which): give that one as
 *     config.previous, and every completion outside a draw is passed on to it
 *     (LVGL's flush_ready goes on working);
 *   - a draw starts with a DCS NOP command (0x00) through
 *     esp_lcd_panel_io_tx_param, which ESP-IDF documents to wait until every
 *     colour transfer queued before it has finished: transfers of others still
 *     in flight finish there, and go to config.previous;
 *   - during a draw the IO is the draw's alone: nothing else may queue colour
 *     transfers on it (draw from the task that drives the panel, LVGL's
 *     included). The callback counts the draw's completions, and a wait
 *     returns when the count reaches that buffer's transfer;
 *   - the draw ends with another NOP, so every transfer queued during it has
 *     finished and been counted: more completions than the draw's transfers
 *     mean someone else used the IO, and the draw fails;
 *   - one buffer or two: with two, reading a block overlaps sending the last.
 *
 * Buffers: DMA-capable (MALLOC_CAP_DMA, internal RAM), at least one row
 * (2 * width bytes). An i80 bus asserts that a colour transfer is at most its
 * max_transfer_bytes: give it as config.max_transfer_bytes and no block is
 * larger (0: no limit, for SPI, which splits long transfers itself).
 *
 * On error: init returns ESP_ERR_INVALID_ARG for a null pointer, ESP_ERR_NO_MEM
 * when the semaphore cannot be made, or the error of
 * esp_lcd_panel_io_register_event_callbacks. The draw returns
 * RGB565PACK_BAD_ARGUMENT for a null pointer, a buffer (capped at
 * max_transfer_bytes) too small for one row, or no buffer where the draw
 * cannot be in place, and RGB565PACK_SINK_FAILED when
 * esp_lcd_panel_draw_bitmap or the starting NOP fails, when a transfer does
 * not finish within config.wait_ticks, or when the IO carried someone else's
 * transfer during the draw; the reader's other statuses come through as they
 * are. Every buffer is free again when the draw returns, except after a wait
 * that timed out: then a transfer of the draw may still hold a buffer (keep
 * it until the next draw has started), and the panel shows the blocks that
 * finished, perhaps part of the one that did not, and nothing of the rest.
 * The late completions of such a draw are counted as its own, never passed to
 * config.previous, and the next draw's opening NOP waits for them. */
#ifndef RGB565PACK_ESP_LCD_H_
#define RGB565PACK_ESP_LCD_H_

#include <stdbool.h>

#include "esp_idf_version.h"
#include "esp_lcd_panel_io.h"
#include "esp_lcd_panel_ops.h"
#include "freertos/FreeRTOS.h"
#include "freertos/semphr.h"
#include "rgb565pack_reader.h"

#if ESP_IDF_VERSION < ESP_IDF_VERSION_VAL(5, 0, 1)
#error "rgb565pack_esp_lcd needs ESP-IDF 5.0.1 or later: esp_lcd_panel_io_register_event_callbacks"
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef struct rgb565pack_esp_lcd_config {
  rgb565pack_byte_order order;                     /* as the panel takes the bytes (above) */
  size_t max_transfer_bytes;                       /* the i80 bus's; 0: no limit */
  esp_lcd_panel_io_color_trans_done_cb_t previous; /* the IO's own callback, or NULL */
  void *previous_context;                          /* its user_ctx */
  TickType_t wait_ticks;              /* the longest wait for one transfer; 0: one second */
  rgb565pack_byte_order stored_order; /* BMPDATA.BIN's (above); 0: low byte first */
} rgb565pack_esp_lcd_config;

#define RGB565PACK_ESP_LCD_CONFIG_DEFAULT \
  { RGB565PACK_HIGH_BYTE_FIRST, 0, NULL, NULL, 0, RGB565PACK_LOW_BYTE_FIRST }

/* The adapter's state: one per IO, kept alive while registered. */
typedef struct rgb565pack_esp_lcd {
  esp_lcd_panel_handle_t panel;
  esp_lcd_panel_io_handle_t io;
  rgb565pack_esp_lcd_config config;
  SemaphoreHandle_t done;      /* given by the callback at each of the draw's completions */
  volatile bool drawing;       /* completions count for the draw, else go to `previous` */
  bool timed_out;              /* a wait of this draw timed out */
  bool in_place;               /* this draw sends the data's own bytes */
  volatile uint32_t completed; /* the draw's transfers finished; written by the callback */
  volatile uint32_t queued;    /* the draw's transfers queued; read by the callback */
  const uint8_t
      *buffers[2];     /* the buffers (or blocks in place) of the draw's last two transfers... */
  uint32_t tickets[2]; /* ...and their numbers: buffer k is free once completed >= k */
} rgb565pack_esp_lcd;

esp_err_t rgb565pack_esp_lcd_init(rgb565pack_esp_lcd *lcd, esp_lcd_panel_handle_t panel,
                                  esp_lcd_panel_io_handle_t io,
                                  const rgb565pack_esp_lcd_config *config);

/* Draws `picture` with its top-left pixel at (x, y), clipped to `screen`
 * (NULL: no clipping), through `buffer` and, if not NULL, `second_buffer`,
 * each of buffer_size bytes; with no buffer at all, in place (above). */
rgb565pack_status rgb565pack_esp_lcd_draw(rgb565pack_esp_lcd *lcd, const rgb565pack_files *files,
                                          const rgb565pack_picture *picture, int32_t x, int32_t y,
                                          const rgb565pack_area *screen, uint8_t *buffer,
                                          uint8_t *second_buffer, uint32_t buffer_size);

/* Registers config.previous on the IO again and deletes the semaphore. */
esp_err_t rgb565pack_esp_lcd_deinit(rgb565pack_esp_lcd *lcd);

#ifdef __cplusplus
}
#endif

#endif /* RGB565PACK_ESP_LCD_H_ */
