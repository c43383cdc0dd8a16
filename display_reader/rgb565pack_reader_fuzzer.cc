// libFuzzer target: any bytes, as a TABLE.BIN and BMPDATA.BIN pair, through the
// display reader. The first two bytes say how much of the rest is the table.
//
// Memory sources are exact-size heap copies, so AddressSanitizer sees any read
// past either file; the callback source aborts on a read outside its file. The
// two kinds of source must agree, every picture of an accepted pair must lie
// inside the data, and a draw must send only pixels inside its clip.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "rgb565pack_reader.h"

namespace {

struct File {
  std::unique_ptr<uint8_t[]> bytes;
  uint32_t size;
};

File Copy(const uint8_t* data, size_t size) {
  File file{std::unique_ptr<uint8_t[]>(new uint8_t[size == 0 ? 1 : size]),
            static_cast<uint32_t>(size)};
  if (size > 0) std::memcpy(file.bytes.get(), data, size);
  return file;
}

int Read(void* context, uint32_t position, uint8_t* buffer, uint32_t length) {
  const File* file = static_cast<const File*>(context);
  if (uint64_t{position} + length > file->size) std::abort();
  std::memcpy(buffer, file->bytes.get() + position, length);
  return 0;
}

constexpr rgb565pack_area kClip = {0, 0, 17, 13};

int Sink(void*, const rgb565pack_area* area, const uint8_t*) {
  if (area->x < kClip.x || area->y < kClip.y || area->x + area->width > kClip.width ||
      area->y + area->height > kClip.height) {
    std::abort();
  }
  return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const size_t table_bytes = (data[0] | data[1] << 8) % (size - 1);
  const File table = Copy(data + 2, table_bytes);
  const File pixels = Copy(data + 2 + table_bytes, size - 2 - table_bytes);
  const rgb565pack_source memory[2] = {{table.bytes.get(), nullptr, nullptr, table.size},
                                       {pixels.bytes.get(), nullptr, nullptr, pixels.size}};
  const rgb565pack_source callback[2] = {{nullptr, Read, const_cast<File*>(&table), table.size},
                                         {nullptr, Read, const_cast<File*>(&pixels), pixels.size}};
  rgb565pack_files files[2];
  const rgb565pack_status opened = rgb565pack_open(&files[0], &memory[0], &memory[1]);
  if (rgb565pack_open(&files[1], &callback[0], &callback[1]) != opened) std::abort();
  if (opened != RGB565PACK_OK) return 0;
  for (const rgb565pack_files& pair : files) {
    for (uint32_t index = 0; index < pair.count; ++index) {
      rgb565pack_picture picture;
      if (rgb565pack_picture_at(&pair, index, &picture) != RGB565PACK_OK) std::abort();
      const uint64_t bytes = 2 * uint64_t{picture.xsize} * picture.ysize;
      if (picture.offset + bytes > pixels.size) std::abort();
      const auto whole = std::make_unique<uint8_t[]>(bytes + 1);
      const rgb565pack_area all = {0, 0, picture.xsize, picture.ysize};
      if (rgb565pack_read_rect(&pair, &picture, &all, RGB565PACK_HIGH_BYTE_FIRST, whole.get()) !=
          RGB565PACK_OK) {
        std::abort();
      }
      uint8_t first[2 * 17 * 2], second[2 * 17 * 2];
      const rgb565pack_status drawn = rgb565pack_draw(&pair, &picture, -static_cast<int32_t>(index),
                                                      -1, &kClip, RGB565PACK_LOW_BYTE_FIRST, first,
                                                      second, sizeof first, Sink, nullptr, nullptr);
      if (drawn != RGB565PACK_OK) std::abort();
    }
  }
  return 0;
}
