/* The least of the Arduino-ESP32 core's Arduino.h that TFT_eSPI 2.5's headers
 * use, for compiling them on a host. */
#ifndef ARDUINO_H_STUB
#define ARDUINO_H_STUB
#include <math.h>
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "sdkconfig.h"
typedef bool boolean;
typedef uint8_t byte;
/* Usually 32 bits on a host, although pgm_read_word below reads 16. */
typedef unsigned int word;
#define HIGH 1
#define LOW 0
#define OUTPUT 3
#define INPUT 1
#define PROGMEM
/* PROGMEM expands to nothing here, so such data sits in ordinary memory and a plain read through
   the pointer is enough. */
#define pgm_read_byte(a) (*(const uint8_t *)(a))
#define pgm_read_word(a) (*(const uint16_t *)(a))
#define pgm_read_dword(a) (*(const uint32_t *)(a))
/* Leaves the literal a plain string, so __FlashStringHelper needs no definition, only a name for
   pointers and references. */
#define F(s) (s)
class __FlashStringHelper;
class String {
 public:
  String(const char *s = "");
  const char *c_str() const;
  unsigned int length() const;
  void toCharArray(char *buf, unsigned int size) const;
};
void pinMode(uint8_t pin, uint8_t mode);
void digitalWrite(uint8_t pin, uint8_t value);
int digitalRead(uint8_t pin);
void delay(uint32_t ms);
void delayMicroseconds(uint32_t us);
unsigned long millis(void);
void yield(void);
#include "Print.h"
#endif
