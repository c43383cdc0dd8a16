/* The least of the Arduino core's Print.h (a stub). */
#ifndef PRINT_H_STUB
#define PRINT_H_STUB
#include <stddef.h>
#include <stdint.h>
class Print {
 public:
  virtual ~Print() {}
  virtual size_t write(uint8_t) = 0;
  virtual size_t write(const uint8_t *buffer, size_t size);
};
#endif
