/* stub: newlib reent.h, for FreeRTOS task structures */
#ifndef REENT_STUB
#define REENT_STUB
struct _reent {
  int _errno;
};
#endif
