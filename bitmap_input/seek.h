// Seeks a stdio stream to a 64-bit position on every platform. A plain fseek
// takes a long, which is 32 bits on Windows, where pictures and BMPDATA.BIN can
// be larger than 2 GiB. Returns false when the seek fails.
#ifndef RGB565PACK_BITMAP_INPUT_SEEK_H_
#define RGB565PACK_BITMAP_INPUT_SEEK_H_

#include <cstdint>
#include <cstdio>

namespace rgb565pack {

inline bool SeekTo(std::FILE* file, uint64_t position) {
#if defined(_WIN32)
  return _fseeki64(file, static_cast<__int64>(position), SEEK_SET) == 0;
#else
  return fseeko(file, static_cast<off_t>(position), SEEK_SET) == 0;
#endif
}

}  // namespace rgb565pack

#endif  // RGB565PACK_BITMAP_INPUT_SEEK_H_
