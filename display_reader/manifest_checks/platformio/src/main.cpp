// src/main.cpp of the PlatformIO sketch that the manifest check builds: the
// library's headers as PlatformIO's include path gives them.
#include <rgb565pack_reader.h>
#include <rgb565pack_tft_espi.h>

rgb565pack_status draw_first(TFT_eSPI &tft, const rgb565pack_files &files, uint8_t *buffer,
                             uint32_t size);

rgb565pack_status draw_first(TFT_eSPI &tft, const rgb565pack_files &files, uint8_t *buffer,
                             uint32_t size) {
  rgb565pack_picture picture;
  const rgb565pack_status status = rgb565pack_picture_at(&files, 0, &picture);
  if (status != RGB565PACK_OK) return status;
  const rgb565pack_tft_espi_options options = {RGB565PACK_LOW_BYTE_FIRST, true};
  return rgb565pack_tft_espi_draw(tft, files, picture, 0, 0, options, buffer, NULL, size);
}
