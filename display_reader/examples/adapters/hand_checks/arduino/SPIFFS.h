/* stub: the Arduino-ESP32 core's SPIFFS.h */
#ifndef SPIFFS_STUB
#define SPIFFS_STUB
#include "FS.h"
class SPIFFSFS : public fs::FS {};
extern SPIFFSFS SPIFFS;
#endif
