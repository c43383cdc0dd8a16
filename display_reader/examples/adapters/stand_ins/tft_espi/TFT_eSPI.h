// Stand-in for TFT_eSPI 2.5's TFT_eSPI.h (v2.5.0 to V2.5.43) on an ESP32: the
// members rgb565pack_tft_espi.h uses, so that CI compiles it with -Werror
// without Arduino. TFT_PARALLEL_8_BIT, as a parallel-bus User_Setup.h defines
// it, gives the parallel build, which has no DMA.
#ifndef STAND_IN_TFT_ESPI_H_
#define STAND_IN_TFT_ESPI_H_

#include <stdint.h>

// ESP32 comes from the Arduino core's build flags (-DESP32).

// Processors/TFT_eSPI_ESP32.h: DMA only on the SPI builds
#if !defined(TFT_PARALLEL_8_BIT) && !defined(SPI_18BIT_DRIVER)
#define ESP32_DMA
#endif

// TFT_eSPI.h
class TFT_eSPI {
 public:
  int16_t width(void);
  int16_t height(void);
  void startWrite(void);
  void endWrite(void);
  bool initDMA(bool ctrl_cs = false);
  // Clips and byte-swaps `data` in place when it must.
  void pushImageDMA(int32_t x, int32_t y, int32_t w, int32_t h, uint16_t* data,
                    uint16_t* buffer = nullptr);
#if defined(ESP32)
  // "For case where pointer is a const and the image data must not be
  // modified (clipped or byte swapped)"
  void pushImageDMA(int32_t x, int32_t y, int32_t w, int32_t h, uint16_t const* data);
#endif
  void dmaWait(void);
  bool DMA_Enabled = false;
};

#endif  // STAND_IN_TFT_ESPI_H_
