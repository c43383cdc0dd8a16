/* stub: Arduino-ESP32 core pgmspace.h; Arduino.h has the macros */
#include "Arduino.h"
