// The byte order of every file the programs read or write: multi-byte values
// are unsigned and little-endian (low byte first), read and written a byte at a
// time so that the host's own order never matters.
#ifndef RGB565PACK_FILES_LITTLE_ENDIAN_H_
#define RGB565PACK_FILES_LITTLE_ENDIAN_H_

#include <cstdint>

namespace rgb565pack {

// Writes the low `bytes` bytes of `value` (1 to 4) at `out`.
constexpr void PutLittleEndian(uint8_t* out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out[i] = static_cast<uint8_t>(value >> (8 * i));
}

// Reads a value of `bytes` bytes (1 to 4) at `in`.
constexpr uint32_t GetLittleEndian(const uint8_t* in, int bytes) {
  uint32_t value = 0;
  for (int i = bytes - 1; i >= 0; --i) value = value << 8 | in[i];
  return value;
}

}  // namespace rgb565pack

#endif  // RGB565PACK_FILES_LITTLE_ENDIAN_H_
