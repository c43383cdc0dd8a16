// Seeks a stdio stream to a 64-bit position, and finds its length, on every
// platform. A plain fseek takes a long, which is 32 bits on Windows, where
// pictures and BMPDATA.BIN can be larger than 2 GiB. Each returns false when
// the stream cannot seek.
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

// The stream's length, found by seeking to its end (which reads nothing); the
// position is left there.
inline bool FileLength(std::FILE* file, uint64_t* length) {
#if defined(_WIN32)
  if (_fseeki64(file, 0, SEEK_END) != 0) return false;
  const __int64 end = _ftelli64(file);
#else
  if (fseeko(file, 0, SEEK_END) != 0) return false;
  const off_t end = ftello(file);
#endif
  if (end < 0) return false;
  *length = static_cast<uint64_t>(end);
  return true;
}

}  // namespace rgb565pack

#endif  // RGB565PACK_BITMAP_INPUT_SEEK_H_
