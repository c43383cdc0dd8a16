/* stub: the Arduino-ESP32 core's FS.h, for TFT_eSPI's smooth fonts */
#ifndef FS_STUB
#define FS_STUB
#include "Arduino.h"
namespace fs {
class File {
 public:
  size_t read(uint8_t *buf, size_t size);
  int read();
  bool seek(uint32_t pos);
  size_t size() const;
  void close();
  operator bool() const;
};
class FS {
 public:
  File open(const char *path, const char *mode = "r");
  File open(const String &path, const char *mode = "r");
  bool exists(const char *path);
  bool exists(const String &path);
};
}  // namespace fs
#endif
