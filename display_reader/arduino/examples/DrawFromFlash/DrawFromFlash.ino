// DrawFromFlash: draws every picture of a pair linked into the sketch as C
// arrays, through the display reader, and prints each one's size and a
// checksum (FNV-1a) of the pixels drawn, in both byte orders, so that a board
// can be checked against the host. To draw on a panel instead, send each block
// that Sink() gets to the panel's window (TFT_eSPI on ESP32:
// rgb565pack_tft_espi.h).
//
// The pair: pictures.c and pictures.h beside this sketch, made on the host by
//   rgb565pack --c-source pictures.c -o DrawFromFlash/ icons/
// On AVR the arrays are in flash (PROGMEM), read here through memcpy_P; they
// must fit in the board's flash (about 28 KB on an Uno) and each in 32 KB.
#include <rgb565pack_reader.h>
#include <string.h>
#if defined(__AVR__)
#include <avr/sleep.h>
#endif

#include "pictures.h"

namespace {

// The pixels drawn, summed as they come.
struct Drawn {
  uint32_t checksum;
};

int Sink(void* context, const rgb565pack_area* area, const uint8_t* pixels) {
  Drawn* drawn = static_cast<Drawn*>(context);
  const uint32_t bytes = 2ul * area->width * area->height;
  for (uint32_t i = 0; i < bytes; ++i) drawn->checksum = (drawn->checksum ^ pixels[i]) * 16777619ul;
  return 0;
}

#if defined(__AVR__)
// The arrays are in flash, which AVR does not read as data memory.
int ReadFlash(void* context, uint32_t position, uint8_t* buffer, uint32_t length) {
  memcpy_P(buffer, static_cast<const uint8_t*>(context) + position, length);
  return 0;
}
#endif

rgb565pack_source Source(const uint8_t* array, uint32_t size) {
#if defined(__AVR__)
  rgb565pack_source source = {NULL, ReadFlash, const_cast<uint8_t*>(array), size};
#else
  rgb565pack_source source = {array, NULL, NULL, size};
#endif
  return source;
}

uint8_t buffer[256], second_buffer[256];  // a strip of rows, twice, in RAM

}  // namespace

void setup() {
  Serial.begin(115200);
  rgb565pack_files files;
  const rgb565pack_source table = Source(rgb565pack_table_bin, rgb565pack_table_bin_size);
  const rgb565pack_source data = Source(rgb565pack_bmpdata_bin, rgb565pack_bmpdata_bin_size);
  const rgb565pack_status opened = rgb565pack_open(&files, &table, &data);
  if (opened != RGB565PACK_OK) {
    Serial.print(F("rgb565pack_open: status "));
    Serial.println(static_cast<int>(opened));
  }
  for (uint32_t index = 0; opened == RGB565PACK_OK && index < files.count; ++index) {
    rgb565pack_picture picture;
    if (rgb565pack_picture_at(&files, index, &picture) != RGB565PACK_OK) break;
    Serial.print(F("picture "));
    Serial.print(index);
    Serial.print(F(": "));
    Serial.print(picture.xsize);
    Serial.print(F(" x "));
    Serial.print(picture.ysize);
    for (int order = 0; order < 2; ++order) {
      Drawn drawn = {2166136261ul};
      const rgb565pack_status status = rgb565pack_draw(
          &files, &picture, 0, 0, NULL,
          order == 0 ? RGB565PACK_LOW_BYTE_FIRST : RGB565PACK_HIGH_BYTE_FIRST, buffer,
          second_buffer, sizeof buffer, Sink, NULL, &drawn);
      Serial.print(order == 0 ? F(", low byte first ") : F(", high byte first "));
      if (status == RGB565PACK_OK) {
        Serial.print(drawn.checksum, HEX);
      } else {
        Serial.print(F("status "));
        Serial.print(static_cast<int>(status));
      }
    }
    Serial.println();
  }
  Serial.print(F("done: "));
  Serial.print(files.count);
  Serial.println(F(" pictures"));
  Serial.flush();
#if defined(__AVR__)
  // Asleep with interrupts off: the board stops here, and simavr ends its run.
  set_sleep_mode(SLEEP_MODE_PWR_DOWN);
  sleep_enable();
  cli();
  sleep_cpu();
#endif
}

void loop() {}
