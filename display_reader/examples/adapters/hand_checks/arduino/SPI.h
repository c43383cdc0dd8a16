/* The least of the Arduino-ESP32 core's SPI.h (a stub). */
#ifndef SPI_H_STUB
#define SPI_H_STUB
#include <stdint.h>
#define SPI_MODE0 0
#define SPI_MODE1 1
#define SPI_MODE2 2
#define SPI_MODE3 3
#define MSBFIRST 1
#define VSPI 3
#define HSPI 2
#define FSPI 1
class SPISettings {
 public:
  SPISettings(uint32_t clock, uint8_t bitOrder, uint8_t dataMode);
};
class SPIClass {
 public:
  /* The default makes `SPIClass spi;` use HSPI, 2 here; the macro has to be defined above this
     line. */
  SPIClass(uint8_t spi_bus = HSPI);
  void begin(int8_t sck = -1, int8_t miso = -1, int8_t mosi = -1, int8_t ss = -1);
  void end();
  void beginTransaction(SPISettings settings);
  void endTransaction(void);
  uint8_t transfer(uint8_t data);
  uint16_t transfer16(uint16_t data);
  void setFrequency(uint32_t freq);
  void setHwCs(bool use);
  void *bus();
  int8_t pinSS();
};
/* Declares the shared object without creating it: code that uses SPI compiles, but linking it
   needs a definition elsewhere. */
extern SPIClass SPI;
#endif
