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
 *   library's DMA examples do, so that chip select stays low.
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

struct rgb565pack_tft_espi {
  TFT_eSPI *tft;
  const uint8_t *sent_last; /* the buffer whose transfer may still run */
};

static inline int rgb565pack_tft_espi_sink(void *context, const rgb565pack_area *area,
                                           const uint8_t *pixels) {
  rgb565pack_tft_espi *panel = static_cast<rgb565pack_tft_espi *>(context);
  if (!panel->tft->DMA_Enabled) return 1; /* pushImageDMA would draw nothing */
  panel->tft->pushImageDMA(area->x, area->y, area->width, area->height,
                           reinterpret_cast<const uint16_t *>(pixels));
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

/* Draws `picture` at (x, y), clipped to the panel, through two buffers of
 * buffer_size bytes each (second_buffer may be NULL: one buffer, no overlap). */
static inline rgb565pack_status rgb565pack_tft_espi_draw(
    TFT_eSPI &tft, const rgb565pack_files &files, const rgb565pack_picture &picture, int32_t x,
    int32_t y, uint8_t *buffer, uint8_t *second_buffer, uint32_t buffer_size) {
  rgb565pack_tft_espi panel = {&tft, NULL};
  const rgb565pack_area screen = {0, 0, static_cast<uint16_t>(tft.width()),
                                  static_cast<uint16_t>(tft.height())};
  if (!tft.DMA_Enabled) return RGB565PACK_SINK_FAILED;
  tft.startWrite();
  const rgb565pack_status status = rgb565pack_draw(
      &files, &picture, x, y, &screen, RGB565PACK_HIGH_BYTE_FIRST, buffer, second_buffer,
      buffer_size, rgb565pack_tft_espi_sink, rgb565pack_tft_espi_wait, &panel);
  tft.endWrite();
  return status;
}

#endif /* RGB565PACK_TFT_ESPI_H_ */
