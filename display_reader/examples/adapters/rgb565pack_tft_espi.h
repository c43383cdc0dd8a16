/* rgb565pack_tft_espi: draw a picture of the pair with TFT_eSPI's DMA on an
 * ESP32 (Arduino). Written against TFT_eSPI 2.5 (its ESP32 processor file and
 * DMA examples); not compiled here: no Arduino or ESP32 toolchain.
 *
 * What the library asks for, and why:
 * - tft.initDMA() once after tft.init(): without it pushImageDMA returns at
 *   once and draws nothing ("if (... !DMA_Enabled) return;").
 * - startWrite() before and endWrite() after a run of DMA transfers, as the
 *   library's DMA examples do, so that chip select stays low.
 * - setSwapBytes(false) and RGB565PACK_HIGH_BYTE_FIRST: the panel takes the
 *   bytes in the order they are sent, high byte first, and the reader lays
 *   them out so; with swapping on, TFT_eSPI would swap them in our buffer.
 * - pushImageDMA(x, y, w, h, data) waits for the transfer before it starts
 *   the next, so the only buffer that can still be in flight is the one sent
 *   last: wait only for that one, and the two buffers overlap reading and
 *   sending.
 *
 *   tft.init(); tft.initDMA(); tft.setSwapBytes(false);
 *   static uint16_t buffers[2][2048];          // 2-byte aligned, as DMA needs
 *   rgb565pack_tft_espi_draw(tft, files, picture, x, y);
 */
#ifndef RGB565PACK_TFT_ESPI_H_
#define RGB565PACK_TFT_ESPI_H_

#include <TFT_eSPI.h>

#include "rgb565pack_reader.h"

struct rgb565pack_tft_espi {
  TFT_eSPI *tft;
  const uint8_t *sent_last; /* the buffer whose transfer may still run */
};

static int rgb565pack_tft_espi_sink(void *context, const rgb565pack_area *area,
                                    const uint8_t *pixels) {
  rgb565pack_tft_espi *panel = (rgb565pack_tft_espi *)context;
  panel->tft->pushImageDMA(area->x, area->y, area->width, area->height, (uint16_t *)pixels);
  panel->sent_last = pixels;
  return 0;
}

static int rgb565pack_tft_espi_wait(void *context, const uint8_t *buffer) {
  rgb565pack_tft_espi *panel = (rgb565pack_tft_espi *)context;
  if (buffer == panel->sent_last) { /* the others finished before it started */
    panel->tft->dmaWait();
    panel->sent_last = NULL;
  }
  return 0;
}

/* Draws `picture` at (x, y), clipped to the panel, through two buffers. */
static rgb565pack_status rgb565pack_tft_espi_draw(TFT_eSPI &tft, const rgb565pack_files &files,
                                                  const rgb565pack_picture &picture, int32_t x,
                                                  int32_t y) {
  static uint16_t buffers[2][2048];
  rgb565pack_tft_espi panel = {&tft, NULL};
  const rgb565pack_area screen = {0, 0, (uint16_t)tft.width(), (uint16_t)tft.height()};
  tft.startWrite();
  const rgb565pack_status status = rgb565pack_draw(
      &files, &picture, x, y, &screen, RGB565PACK_HIGH_BYTE_FIRST, (uint8_t *)buffers[0],
      (uint8_t *)buffers[1], sizeof buffers[0], rgb565pack_tft_espi_sink,
      rgb565pack_tft_espi_wait, &panel);
  tft.endWrite();
  return status;
}

#endif /* RGB565PACK_TFT_ESPI_H_ */
