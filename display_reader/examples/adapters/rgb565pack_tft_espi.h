/* rgb565pack_tft_espi: draws a picture of a TABLE.BIN and BMPDATA.BIN pair with
 * TFT_eSPI 2.5's DMA, on an ESP32 (any of the family) over SPI (Arduino, C++).
 *
 * Synopsis:
 *
 *   tft.init();
 *   tft.initDMA();                                   without it, every draw fails
 *   static uint16_t buffers[2][2048];                2-byte aligned, in internal RAM
 *   rgb565pack_tft_espi_draw(tft, files, picture, x, y, (uint8_t *)buffers[0],
 *                            (uint8_t *)buffers[1], sizeof buffers[0]);
 *
 * With options (a pair packed high byte first, an SD card on the panel's bus):
 *
 *   rgb565pack_tft_espi_options options = {
 *       (rgb565pack_byte_order)RGB565PACK_PIXELS_HIGH_BYTE_FIRST,   from pictures.h
 *       true};                                                     shared_bus
 *   rgb565pack_tft_espi_draw(tft, files, picture, x, y, options, buffer, NULL, size);
 *
 * - stored_order: how BMPDATA.BIN holds the pixels (low byte first unless
 *   packed with --byte-order high-first). High byte first, from a memory
 *   source, with no buffers (NULL, NULL; buffer_size still caps a block):
 *   nothing is copied, each block goes to pushImageDMA from the data itself,
 *   which must be 2-byte aligned and where the SPI DMA can read it (ESP-IDF's
 *   SPI master copies a buffer that its DMA cannot read into one it can,
 *   transfer by transfer).
 * - shared_bus: another device on the same SPI bus, which the reader's read
 *   callback uses (an SD card): each block is sent and waited for inside its
 *   own startWrite/endWrite, so that chip select is high and the bus free
 *   whenever the reader reads; nothing overlaps, and a second buffer is not
 *   used. Without it, the whole draw is one transaction, and a read from the
 *   same bus during it corrupts both.
 *
 * What it relies on:
 * - The const overload pushImageDMA(x, y, w, h, const uint16_t *) sends the
 *   block as it is, neither clipped nor byte-swapped in place, so
 *   setSwapBytes does not matter, and the blocks (inside the panel: the draw
 *   clips to it) go out high byte first, as SPI panels take them
 *   (RGB565PACK_HIGH_BYTE_FIRST: the panel has one order, so no parameter).
 * - pushImageDMA waits for the transfer before it, so only the buffer sent
 *   last can still be in flight: the wait waits for that one only, and two
 *   buffers overlap reading the next block with sending the last.
 * - startWrite() before and endWrite() after the run of transfers, as the
 *   library's DMA examples do, so that chip select stays low: the read
 *   callback must not use the panel's bus then (shared_bus above).
 *
 * Only the SPI builds have DMA (ESP32_DMA): a parallel-bus build
 * (TFT_PARALLEL_8_BIT, ESP32_PARALLEL) or SPI_18BIT_DRIVER has none, and
 * including this file there is an #error, as it is off the ESP32 family,
 * where the const overload does not exist.
 *
 * On error: without a successful initDMA (tft.DMA_Enabled false) pushImageDMA
 * would return at once and draw nothing, so the sink refuses and the draw
 * returns RGB565PACK_SINK_FAILED; the reader's other statuses come through as
 * they are. */
#ifndef RGB565PACK_TFT_ESPI_H_
#define RGB565PACK_TFT_ESPI_H_

#include <TFT_eSPI.h>

#include "rgb565pack_reader.h"

#if !defined(ESP32)
#error "rgb565pack_tft_espi needs an ESP32: TFT_eSPI's const pushImageDMA is ESP32-only"
#endif
#if !defined(ESP32_DMA)
#error "rgb565pack_tft_espi needs TFT_eSPI's SPI DMA: parallel and 18-bit SPI builds have none"
#endif

struct rgb565pack_tft_espi_options {
  rgb565pack_byte_order stored_order; /* BMPDATA.BIN's: RGB565PACK_PIXELS_HIGH_BYTE_FIRST's */
  bool shared_bus;                    /* release the bus before every read */
};

struct rgb565pack_tft_espi {
  TFT_eSPI *tft;
  const uint8_t *sent_last; /* the buffer whose transfer may still run */
  bool shared_bus;
};

static inline int rgb565pack_tft_espi_sink(void *context, const rgb565pack_area *area,
                                           const uint8_t *pixels) {
  rgb565pack_tft_espi *panel = static_cast<rgb565pack_tft_espi *>(context);
  if (!panel->tft->DMA_Enabled) return 1; /* pushImageDMA would draw nothing */
  if (panel->shared_bus) panel->tft->startWrite();
  panel->tft->pushImageDMA(area->x, area->y, area->width, area->height,
                           reinterpret_cast<const uint16_t *>(pixels));
  if (panel->shared_bus) { /* the bus free again before the next read */
    panel->tft->dmaWait();
    panel->tft->endWrite();
    return 0;
  }
  panel->sent_last = pixels;
  return 0;
}

static inline int rgb565pack_tft_espi_wait(void *context, const uint8_t *buffer) {
  rgb565pack_tft_espi *panel = static_cast<rgb565pack_tft_espi *>(context);
  if (buffer == panel->sent_last) { /* the others finished before it started */
    panel->tft->dmaWait();
    panel->sent_last = NULL;
  }
  return 0;
}

/* Draws `picture` at (x, y), clipped to the panel, with `options` (above),
 * through two buffers of buffer_size bytes each (second_buffer may be NULL:
 * one buffer, no overlap), or none, in place. RGB565PACK_BAD_ARGUMENT for no
 * buffer where the draw cannot be in place. */
static inline rgb565pack_status rgb565pack_tft_espi_draw(
    TFT_eSPI &tft, const rgb565pack_files &files, const rgb565pack_picture &picture, int32_t x,
    int32_t y, const rgb565pack_tft_espi_options &options, uint8_t *buffer, uint8_t *second_buffer,
    uint32_t buffer_size) {
  rgb565pack_tft_espi panel = {&tft, NULL, options.shared_bus};
  const rgb565pack_area screen = {0, 0, static_cast<uint16_t>(tft.width()),
                                  static_cast<uint16_t>(tft.height())};
  if (!tft.DMA_Enabled) return RGB565PACK_SINK_FAILED;
  if (buffer == NULL && second_buffer != NULL) return RGB565PACK_BAD_ARGUMENT;
  if (options.shared_bus) second_buffer = NULL; /* one transfer at a time: nothing overlaps */
  if (!options.shared_bus) tft.startWrite();
  const rgb565pack_status status = rgb565pack_draw_stored(
      &files, &picture, x, y, &screen, options.stored_order, RGB565PACK_HIGH_BYTE_FIRST, buffer,
      second_buffer, buffer_size, rgb565pack_tft_espi_sink, rgb565pack_tft_espi_wait, &panel);
  if (!options.shared_bus) tft.endWrite();
  return status;
}

/* Draws `picture` at (x, y), clipped to the panel, through two buffers of
 * buffer_size bytes each (second_buffer may be NULL: one buffer, no overlap),
 * from a pair stored low byte first, as one transaction. */
static inline rgb565pack_status rgb565pack_tft_espi_draw(
    TFT_eSPI &tft, const rgb565pack_files &files, const rgb565pack_picture &picture, int32_t x,
    int32_t y, uint8_t *buffer, uint8_t *second_buffer, uint32_t buffer_size) {
  const rgb565pack_tft_espi_options options = {RGB565PACK_LOW_BYTE_FIRST, false};
  if (buffer == NULL) return RGB565PACK_BAD_ARGUMENT; /* it always copies */
  return rgb565pack_tft_espi_draw(tft, files, picture, x, y, options, buffer, second_buffer,
                                  buffer_size);
}

#endif /* RGB565PACK_TFT_ESPI_H_ */
