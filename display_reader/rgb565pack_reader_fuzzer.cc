// libFuzzer target: any bytes, as a TABLE.BIN and BMPDATA.BIN pair, through the
// display reader. The first two bytes say how much of the rest is the table.
//
// Memory sources are exact-size heap copies, so AddressSanitizer sees any read
// past either file; the callback source aborts on a read outside its file. The
// two kinds of source must agree, every picture of an accepted pair must lie
// inside the data, and a draw must send only pixels inside its clip and at
// coordinates up to INT32_MAX. Each picture is drawn at a position and through
// a clip drawn from the whole int32 range, its ends weighted, by a generator
// seeded from the input, so that every input tries other places.
#include <climits>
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

// A small generator (splitmix64), seeded from the input.
struct Random {
  uint64_t state;
  uint64_t Next() {
    uint64_t z = (state += 0x9E3779B97F4A7C15u);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
  }
  // Anywhere in int32, but mostly near its ends and near 0.
  int32_t Coordinate() {
    const uint64_t r = Next();
    const auto near = static_cast<int32_t>(r >> 48 & 0x3F);
    switch (r & 3) {
      case 0:
        return INT32_MAX - near;
      case 1:
        return INT32_MIN + near;
      case 2:
        return near - 0x8000;
      default:
        return static_cast<int32_t>(r >> 32);
    }
  }
};

int Sink(void* context, const rgb565pack_area* area, const uint8_t*) {
  const auto* clip = static_cast<const rgb565pack_area*>(context);
  const int64_t right = int64_t{area->x} + area->width, bottom = int64_t{area->y} + area->height;
  if (right > int64_t{INT32_MAX} + 1 || bottom > int64_t{INT32_MAX} + 1) std::abort();
  if (clip != nullptr &&
      (area->x < clip->x || area->y < clip->y || right > int64_t{clip->x} + clip->width ||
       bottom > int64_t{clip->y} + clip->height)) {
    std::abort();
  }
  return 0;
}

// A draw in place: each block must lie inside BMPDATA.BIN, and is read whole
// (so that AddressSanitizer sees a block that does not).
struct InPlace {
  const rgb565pack_area* clip;
  const uint8_t *begin, *end;
};

int SinkInPlace(void* context, const rgb565pack_area* area, const uint8_t* block) {
  const auto* in_place = static_cast<const InPlace*>(context);
  const size_t bytes = 2 * size_t{area->width} * area->height;
  if (block < in_place->begin || block + bytes > in_place->end) std::abort();
  volatile uint8_t sum = 0;
  for (size_t i = 0; i < bytes; ++i) sum = static_cast<uint8_t>(sum + block[i]);
  return Sink(const_cast<rgb565pack_area*>(in_place->clip), area, block);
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
  // Room for three rows of the widest picture; each draw takes one to three
  // rows of its own picture, so that most draws take several blocks.
  static uint8_t first[3 * 2 * 65536], second[3 * 2 * 65536];
  Random random{size};
  for (size_t i = 0; i < size; ++i) random.state = random.state * 31 + data[i];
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
      const rgb565pack_area clip = {random.Coordinate(), random.Coordinate(),
                                    static_cast<uint16_t>(random.Next()),
                                    static_cast<uint16_t>(random.Next())};
      const rgb565pack_area* chosen = random.Next() % 4 == 0 ? nullptr : &clip;
      const int32_t x = random.Coordinate(), y = random.Coordinate();
      const rgb565pack_status drawn =
          rgb565pack_draw(&pair, &picture, x, y, chosen, RGB565PACK_LOW_BYTE_FIRST, first, second,
                          static_cast<uint32_t>(2 * (picture.xsize + 1) * (1 + random.Next() % 3)),
                          Sink, nullptr, const_cast<rgb565pack_area*>(chosen));
      if (drawn != RGB565PACK_OK) std::abort();
      if (pair.data.memory != nullptr) {
        InPlace in_place = {chosen, pixels.bytes.get(), pixels.bytes.get() + pixels.size};
        if (rgb565pack_draw_stored(
                &pair, &picture, x, y, chosen, RGB565PACK_HIGH_BYTE_FIRST,
                RGB565PACK_HIGH_BYTE_FIRST, nullptr, nullptr,
                static_cast<uint32_t>(2 * (picture.xsize + 1) * (1 + random.Next() % 3)),
                SinkInPlace, nullptr, &in_place) != RGB565PACK_OK) {
          std::abort();
        }
      }
    }
  }
  return 0;
}
