// Host tests of the display reader on the bundled example's real output: the
// example pictures packed by the conversion run, read back through memory and
// callback sources, in both byte orders, whole and clipped, and against a table
// of corrupt pairs.
//
// It needs no test framework, so that the cross-built legs run it as it is
// under qemu-user (i686, aarch64, and the big-endian s390x). It names every
// failed check and ends with "N passed, M failed"; it exits 0 when none failed.
#include "rgb565pack_reader.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "conversion_run/conversion_run.h"
#include "example/example_pictures.h"
#include "program/working_folder.h"
#include "testing/corrupt_pairs.h"

namespace {

int passed = 0, failed = 0;

#define CHECK(condition)                                                                  \
  do {                                                                                    \
    if (condition) {                                                                      \
      ++passed;                                                                           \
    } else {                                                                              \
      ++failed;                                                                           \
      std::printf("FAILED at line %d (%s): %s\n", __LINE__, context.c_str(), #condition); \
    }                                                                                     \
  } while (0)

std::string context;  // what is being checked, for the failure lines

using Bytes = std::vector<uint8_t>;

std::vector<uint8_t> ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// A new, empty scratch folder of this run's own: create_directory says whether
// it made the folder, so two runs at once never share one.
std::filesystem::path NewScratchFolder() {
  std::random_device random;
  for (;;) {
    const auto folder = std::filesystem::temp_directory_path() /
                        ("rgb565pack_reader_test_" + std::to_string(random()));
    if (std::filesystem::create_directory(folder)) return folder;
  }
}

// TABLE.BIN and BMPDATA.BIN of the example, packed in a scratch folder.
std::pair<Bytes, Bytes> PackExample() {
  const auto folder = NewScratchFolder();
  std::filesystem::create_directories(folder / rgb565pack::kPictureFolder);
  std::filesystem::create_directories(folder / rgb565pack::kDataFolder);
  if (!rgb565pack::WriteExamplePictures((folder / rgb565pack::kPictureFolder).string())) {
    std::abort();
  }
  std::FILE* sink = std::tmpfile();
  if (rgb565pack::RunConversion(folder.string(), sink, sink) != rgb565pack::kExitFinished) {
    std::abort();
  }
  std::fclose(sink);
  auto files =
      std::make_pair(ReadFile(folder / rgb565pack::kDataFolder / rgb565pack::kTableName),
                     ReadFile(folder / rgb565pack::kDataFolder / rgb565pack::kPixelDataName));
  std::filesystem::remove_all(folder);
  return files;
}

// A file behind a read callback, which counts its reads and never lets the
// reader ask for a byte outside it.
struct CallbackFile {
  const Bytes* bytes;
  unsigned reads = 0;
  bool fail = false;
};

int ReadCallback(void* context_pointer, uint32_t position, uint8_t* buffer, uint32_t length) {
  auto* file = static_cast<CallbackFile*>(context_pointer);
  if (uint64_t{position} + length > file->bytes->size()) {
    std::printf("read outside the file: %u + %u > %zu\n", position, length, file->bytes->size());
    std::abort();
  }
  ++file->reads;
  if (file->fail) return 1;
  std::memcpy(buffer, file->bytes->data() + position, length);
  return 0;
}

rgb565pack_source MemorySource(const Bytes& bytes) {
  static const uint8_t nothing = 0;  // an empty file is still somewhere in memory
  return {bytes.empty() ? &nothing : bytes.data(), nullptr, nullptr,
          static_cast<uint32_t>(bytes.size())};
}
rgb565pack_source CallbackSource(CallbackFile* file) {
  return {nullptr, ReadCallback, file, static_cast<uint32_t>(file->bytes->size())};
}

// What a draw sent, pixel by pixel at its panel position, and the promises
// about buffers: a buffer handed to the sink is not written again before it
// was waited on, and none is in use when draw returns.
struct Panel {
  std::map<std::pair<int64_t, int64_t>, std::pair<uint8_t, uint8_t>> pixels;
  std::map<const uint8_t*, Bytes> in_use;  // buffers sent and not yet waited on
  std::vector<const uint8_t*> blocks;      // each block as the sink got it
  bool overwritten = false, sent_twice = false, wait = true;
  unsigned sink_calls = 0;
  int sink_result = 0, wait_result = 0;
};

int Sink(void* context_pointer, const rgb565pack_area* area, const uint8_t* block) {
  auto* panel = static_cast<Panel*>(context_pointer);
  ++panel->sink_calls;
  panel->blocks.push_back(block);
  const size_t bytes = 2u * area->width * area->height;
  if (panel->wait) panel->in_use[block] = Bytes(block, block + bytes);
  for (unsigned row = 0; row < area->height; ++row) {
    for (unsigned column = 0; column < area->width; ++column) {
      const uint8_t* pixel = block + 2 * (row * area->width + column);
      const auto at = std::make_pair(int64_t{area->x} + column, int64_t{area->y} + row);
      panel->sent_twice |= panel->pixels.count(at) != 0;
      panel->pixels[at] = {pixel[0], pixel[1]};
    }
  }
  return panel->sink_result;
}

int Wait(void* context_pointer, const uint8_t* buffer) {
  auto* panel = static_cast<Panel*>(context_pointer);
  const auto sent = panel->in_use.find(buffer);
  if (sent != panel->in_use.end()) {
    panel->overwritten |= std::memcmp(sent->second.data(), buffer, sent->second.size()) != 0;
    panel->in_use.erase(sent);
  }
  return panel->wait_result;
}

// The pixels a draw must send: the picture at (x, y), inside the clip.
std::map<std::pair<int64_t, int64_t>, std::pair<uint8_t, uint8_t>> Expected(
    const Bytes& data, const rgb565pack_picture& picture, int32_t x, int32_t y,
    const rgb565pack_area* clip, rgb565pack_byte_order order) {
  std::map<std::pair<int64_t, int64_t>, std::pair<uint8_t, uint8_t>> pixels;
  for (unsigned py = 0; py < picture.ysize; ++py) {
    for (unsigned px = 0; px < picture.xsize; ++px) {
      const int64_t at_x = int64_t{x} + px, at_y = int64_t{y} + py;
      if (clip != nullptr && (at_x < clip->x || at_x >= int64_t{clip->x} + clip->width ||
                              at_y < clip->y || at_y >= int64_t{clip->y} + clip->height)) {
        continue;
      }
      const uint8_t* pixel = &data[picture.offset + 2 * (py * picture.xsize + px)];
      pixels[{at_x, at_y}] = order == RGB565PACK_LOW_BYTE_FIRST
                                 ? std::make_pair(pixel[0], pixel[1])
                                 : std::make_pair(pixel[1], pixel[0]);
    }
  }
  return pixels;
}

// Every picture through both kinds of source, in both byte orders: read whole,
// and drawn at several places and clips, through one buffer and two.
void DrawsEveryPicture(const Bytes& table, const Bytes& data) {
  CallbackFile table_file{&table}, data_file{&data};
  const rgb565pack_source sources[2][2] = {
      {MemorySource(table), MemorySource(data)},
      {CallbackSource(&table_file), CallbackSource(&data_file)}};
  for (int kind = 0; kind < 2; ++kind) {
    rgb565pack_files files;
    context = kind == 0 ? "memory" : "callback";
    CHECK(rgb565pack_open(&files, &sources[kind][0], &sources[kind][1]) == RGB565PACK_OK);
    CHECK(files.count == 4);
    for (uint32_t index = 0; index < files.count; ++index) {
      rgb565pack_picture picture;
      CHECK(rgb565pack_picture_at(&files, index, &picture) == RGB565PACK_OK);
      CHECK(picture.number == index);
      const int32_t w = picture.xsize, h = picture.ysize;
      for (const rgb565pack_byte_order order :
           {RGB565PACK_LOW_BYTE_FIRST, RGB565PACK_HIGH_BYTE_FIRST}) {
        context = std::string(kind == 0 ? "memory" : "callback") + ", picture " +
                  std::to_string(index) + (order ? ", high byte first" : ", low byte first");
        Bytes whole(2u * w * h);
        const rgb565pack_area all = {0, 0, picture.xsize, picture.ysize};
        CHECK(rgb565pack_read_rect(&files, &picture, &all, order, whole.data()) == RGB565PACK_OK);
        bool same = true;
        for (size_t i = 0; i < whole.size(); ++i) {
          same &= whole[i] == data[picture.offset + (i ^ static_cast<size_t>(order))];
        }
        CHECK(same);

        const rgb565pack_area cuts_all_sides = {3 + 1, 5 + 1, static_cast<uint16_t>(w - 2),
                                                static_cast<uint16_t>(h - 2)};
        const rgb565pack_area one_pixel = {w / 2, h / 2, 1, 1};
        const rgb565pack_area panel_corner = {0, 0, 240, 135};
        const rgb565pack_area beside = {w, 0, 50, 50};
        const struct {
          int32_t x, y;
          const rgb565pack_area* clip;
        } places[] = {{0, 0, nullptr},    {-3, -2, nullptr},       {3, 5, &cuts_all_sides},
                      {0, 0, &one_pixel}, {-7, -9, &panel_corner}, {0, 0, &beside}};
        for (const auto& place : places) {
          for (const uint32_t buffer_size : {uint32_t(2 * w) * 3 + 1, uint32_t(2 * w) * h}) {
            for (const bool two_buffers : {false, true}) {
              Bytes first(buffer_size), second(buffer_size);
              Panel panel;
              const rgb565pack_status status = rgb565pack_draw(
                  &files, &picture, place.x, place.y, place.clip, order, first.data(),
                  two_buffers ? second.data() : nullptr, buffer_size, Sink, Wait, &panel);
              CHECK(status == RGB565PACK_OK);
              CHECK(panel.pixels == Expected(data, picture, place.x, place.y, place.clip, order));
              CHECK(!panel.overwritten && !panel.sent_twice && panel.in_use.empty());
            }
          }
        }
      }
      context = kind == 0 ? "memory" : "callback";
      const uint8_t* pixels = rgb565pack_pixels(&files, &picture);
      CHECK(pixels == (kind == 0 ? data.data() + picture.offset : nullptr));
    }
  }
}

// A full-screen 320 x 240 draw through a callback with a 4 KiB buffer: six rows
// of 640 bytes per read, 40 reads. A clip narrower than the picture: one read
// per row, never one per pixel.
void ReadsWholeBlocks(const Bytes& table, const Bytes& data) {
  context = "read counts";
  CallbackFile table_file{&table}, data_file{&data};
  const rgb565pack_source table_source = CallbackSource(&table_file);
  const rgb565pack_source data_source = CallbackSource(&data_file);
  rgb565pack_files files;
  rgb565pack_picture panel_picture;
  CHECK(rgb565pack_open(&files, &table_source, &data_source) == RGB565PACK_OK);
  CHECK(table_file.reads == 1);
  CHECK(rgb565pack_picture_at(&files, 3, &panel_picture) == RGB565PACK_OK);
  CHECK(panel_picture.xsize == 320 && panel_picture.ysize == 240);
  Bytes first(4096), second(4096);
  Panel panel;
  CHECK(rgb565pack_draw(&files, &panel_picture, 0, 0, nullptr, RGB565PACK_HIGH_BYTE_FIRST,
                        first.data(), second.data(), 4096, Sink, Wait, &panel) == RGB565PACK_OK);
  std::printf("full-screen 320 x 240 draw, 4 KiB buffers: %u reads, %u sink calls\n",
              data_file.reads, panel.sink_calls);
  CHECK(data_file.reads == 40 && panel.sink_calls == 40);
  data_file.reads = 0;
  const rgb565pack_area narrow = {10, 0, 100, 240};
  CHECK(rgb565pack_draw(&files, &panel_picture, 0, 0, &narrow, RGB565PACK_HIGH_BYTE_FIRST,
                        first.data(), nullptr, 4096, Sink, nullptr, &panel) == RGB565PACK_OK);
  CHECK(data_file.reads == 240);
}

// Known answers for every status.
void GivesEveryStatus(const Bytes& table, const Bytes& data) {
  context = "statuses";
  const rgb565pack_source table_source = MemorySource(table), data_source = MemorySource(data);
  const rgb565pack_source neither = {nullptr, nullptr, nullptr, 0};
  rgb565pack_files files;
  CHECK(rgb565pack_open(nullptr, &table_source, &data_source) == RGB565PACK_BAD_ARGUMENT);
  CHECK(rgb565pack_open(&files, &neither, &data_source) == RGB565PACK_BAD_ARGUMENT);
  CHECK(rgb565pack_open(&files, &table_source, nullptr) == RGB565PACK_BAD_ARGUMENT);
  CHECK(rgb565pack_open(&files, &table_source, &data_source) == RGB565PACK_OK);

  rgb565pack_picture picture;
  CHECK(rgb565pack_picture_at(&files, 4, &picture) == RGB565PACK_OUT_OF_RANGE);
  CHECK(rgb565pack_picture_at(&files, 0, nullptr) == RGB565PACK_BAD_ARGUMENT);
  CHECK(rgb565pack_picture_at(&files, 1, &picture) == RGB565PACK_OK);  // 10 x 3
  uint8_t pixels[64];
  const rgb565pack_area outside[] = {{-1, 0, 2, 1}, {9, 0, 2, 1}, {0, 2, 1, 2}, {0, -1, 1, 1}};
  for (const rgb565pack_area& rect : outside) {
    CHECK(rgb565pack_read_rect(&files, &picture, &rect, RGB565PACK_LOW_BYTE_FIRST, pixels) ==
          RGB565PACK_OUT_OF_RANGE);
  }
  const rgb565pack_area empty = {10, 3, 0, 0};
  CHECK(rgb565pack_read_rect(&files, &picture, &empty, RGB565PACK_LOW_BYTE_FIRST, nullptr) ==
        RGB565PACK_BAD_ARGUMENT);
  CHECK(rgb565pack_read_rect(&files, &picture, &empty, RGB565PACK_LOW_BYTE_FIRST, pixels) ==
        RGB565PACK_OK);

  Panel panel;
  uint8_t buffer[64];
  // A buffer one byte short of a row; with nothing to draw, nothing is called.
  CHECK(rgb565pack_draw(&files, &picture, 0, 0, nullptr, RGB565PACK_LOW_BYTE_FIRST, buffer, nullptr,
                        19, Sink, Wait, &panel) == RGB565PACK_BAD_ARGUMENT);
  CHECK(rgb565pack_draw(&files, &picture, 0, 0, nullptr, RGB565PACK_LOW_BYTE_FIRST, buffer, nullptr,
                        20, nullptr, Wait, &panel) == RGB565PACK_BAD_ARGUMENT);
  const rgb565pack_area panel_area = {0, 0, 320, 240};
  CHECK(rgb565pack_draw(&files, &picture, 1000, 0, &panel_area, RGB565PACK_LOW_BYTE_FIRST, buffer,
                        nullptr, 1, Sink, Wait, &panel) == RGB565PACK_OK);
  CHECK(panel.sink_calls == 0);
  // A sink or wait that fails stops the draw; no buffer is left in use.
  panel.sink_result = 1;
  CHECK(rgb565pack_draw(&files, &picture, 0, 0, nullptr, RGB565PACK_LOW_BYTE_FIRST, buffer, nullptr,
                        20, Sink, Wait, &panel) == RGB565PACK_SINK_FAILED);
  CHECK(panel.sink_calls == 1);
  panel = Panel();
  panel.wait_result = 1;
  CHECK(rgb565pack_draw(&files, &picture, 0, 0, nullptr, RGB565PACK_LOW_BYTE_FIRST, buffer,
                        buffer + 20, 20, Sink, Wait, &panel) == RGB565PACK_SINK_FAILED);
  CHECK(panel.sink_calls == 2 && panel.in_use.empty());

  // A read callback that fails.
  CallbackFile table_file{&table}, data_file{&data};
  const rgb565pack_source table_callback = CallbackSource(&table_file);
  const rgb565pack_source data_callback = CallbackSource(&data_file);
  table_file.fail = true;
  CHECK(rgb565pack_open(&files, &table_callback, &data_callback) == RGB565PACK_READ_FAILED);
  CHECK(files.count == 0);
  table_file.fail = false;
  CHECK(rgb565pack_open(&files, &table_callback, &data_callback) == RGB565PACK_OK);
  CHECK(rgb565pack_picture_at(&files, 1, &picture) == RGB565PACK_OK);
  data_file.fail = true;
  CHECK(rgb565pack_read_rect(&files, &picture, &empty, RGB565PACK_LOW_BYTE_FIRST, pixels) ==
        RGB565PACK_OK);
  const rgb565pack_area row = {0, 0, 10, 1};
  CHECK(rgb565pack_read_rect(&files, &picture, &row, RGB565PACK_LOW_BYTE_FIRST, pixels) ==
        RGB565PACK_READ_FAILED);
  panel = Panel();
  CHECK(rgb565pack_draw(&files, &picture, 0, 0, nullptr, RGB565PACK_LOW_BYTE_FIRST, buffer, nullptr,
                        20, Sink, Wait, &panel) == RGB565PACK_READ_FAILED);
  CHECK(rgb565pack_pixels(&files, &picture) == nullptr);

  // The table changed under an open reader: BAD_FILES, never a read outside.
  Bytes changed = table;
  const rgb565pack_source changed_source = MemorySource(changed);
  CHECK(rgb565pack_open(&files, &changed_source, &data_source) == RGB565PACK_OK);
  changed[16 * 2] = 7;  // entry 2's number
  CHECK(rgb565pack_picture_at(&files, 2, &picture) == RGB565PACK_BAD_FILES);
  changed = table;
  changed[16 * 3 + 9] = 0x40;  // entry 3's offset, far past the data
  CHECK(rgb565pack_picture_at(&files, 3, &picture) == RGB565PACK_BAD_FILES);
  picture = {3, 320, 240, 0x40000000};
  const rgb565pack_area one = {0, 0, 1, 1};
  CHECK(rgb565pack_read_rect(&files, &picture, &one, RGB565PACK_LOW_BYTE_FIRST, pixels) ==
        RGB565PACK_BAD_FILES);
  CHECK(rgb565pack_pixels(&files, &picture) == nullptr);
}

void PutEntry(Bytes* table, uint32_t index, uint16_t xsize, uint16_t ysize, uint32_t offset) {
  uint8_t* entry = table->data() + 16 * index;
  const uint32_t fields[] = {index, xsize, ysize};
  for (int i = 0; i < 3; ++i) {
    entry[2 * i] = static_cast<uint8_t>(fields[i]);
    entry[2 * i + 1] = static_cast<uint8_t>(fields[i] >> 8);
  }
  for (int i = 0; i < 4; ++i) entry[6 + i] = static_cast<uint8_t>(offset >> (8 * i));
}

// The limits that a pair may reach: exactly 1000 entries, and an empty
// picture at the very end of the data.
void AcceptsPairsAtTheLimits() {
  Bytes most(16 * 1000, 0);
  for (uint32_t i = 0; i < 1000; ++i) PutEntry(&most, i, 1, 1, 2 * i);
  Bytes empty_last(32, 0);
  PutEntry(&empty_last, 0, 2, 1, 0);
  PutEntry(&empty_last, 1, 0, 7, 4);
  const struct {
    const char* what;
    Bytes table, data;
    uint32_t count;
  } pairs[] = {{"1000 entries", most, Bytes(2000, 0x55), 1000},
               {"an empty picture at the end", empty_last, Bytes(4, 0x55), 2}};
  for (const auto& pair : pairs) {
    context = pair.what;
    const rgb565pack_source memory[2] = {MemorySource(pair.table), MemorySource(pair.data)};
    rgb565pack_files files;
    CHECK(rgb565pack_open(&files, &memory[0], &memory[1]) == RGB565PACK_OK);
    CHECK(files.count == pair.count);
    rgb565pack_picture last;
    CHECK(rgb565pack_picture_at(&files, pair.count - 1, &last) == RGB565PACK_OK);
    CHECK(rgb565pack_pixels(&files, &last) ==
          pair.data.data() + pair.data.size() - 2 * last.xsize * last.ysize);
  }
}

// Pairs that are not as rgb565pack writes them (the table that rgb565unpack's
// check is run against too), through both kinds of source.
void RefusesCorruptPairs(const Bytes& table, const Bytes& data) {
  for (const auto& pair : rgb565pack::testing::CorruptPairs(table, data)) {
    context = pair.what;
    CallbackFile table_file{&pair.table}, data_file{&pair.data};
    const rgb565pack_source memory[2] = {MemorySource(pair.table), MemorySource(pair.data)};
    const rgb565pack_source callback[2] = {CallbackSource(&table_file), CallbackSource(&data_file)};
    rgb565pack_files files;
    CHECK(rgb565pack_open(&files, &memory[0], &memory[1]) == RGB565PACK_BAD_FILES);
    CHECK(files.count == 0);
    CHECK(rgb565pack_open(&files, &callback[0], &callback[1]) == RGB565PACK_BAD_FILES);
  }
}

// Positions and clips at the ends of the int32 range: the part of a picture
// past INT32_MAX is off every panel and not drawn; nothing wraps, and nothing
// outside the clip reaches the sink.
void DrawsAtTheEndsOfTheCoordinates(const Bytes& table, const Bytes& data) {
  const rgb565pack_source table_source = MemorySource(table), data_source = MemorySource(data);
  rgb565pack_files files;
  rgb565pack_picture picture;  // 16 x 16
  if (rgb565pack_open(&files, &table_source, &data_source) != RGB565PACK_OK ||
      rgb565pack_picture_at(&files, 0, &picture) != RGB565PACK_OK) {
    std::abort();
  }
  constexpr int32_t kMost = INT32_MAX, kLeast = INT32_MIN;
  const rgb565pack_area high_clip = {kMost - 4, kMost - 4, 65535, 65535};
  const rgb565pack_area low_clip = {kLeast, kLeast, 3, 2};
  const struct {
    const char* what;
    int32_t x, y;
    const rgb565pack_area* clip;
  } cases[] = {
      {"no clip, 10 rows below the last", 0, kMost - 10, nullptr},
      {"no clip, 5 columns left of the last", kMost - 5, 0, nullptr},
      {"a clip that runs past the last", kMost - 8, kMost - 8, &high_clip},
      {"the first coordinates", kLeast, kLeast, &low_clip},
      {"the first coordinates, no clip", kLeast, kLeast, nullptr},
  };
  for (const auto& c : cases) {
    context = c.what;
    Panel panel;
    uint8_t first[64], second[64];
    CHECK(rgb565pack_draw(&files, &picture, c.x, c.y, c.clip, RGB565PACK_LOW_BYTE_FIRST, first,
                          second, sizeof first, Sink, Wait, &panel) == RGB565PACK_OK);
    auto expected = Expected(data, picture, c.x, c.y, c.clip, RGB565PACK_LOW_BYTE_FIRST);
    for (auto at = expected.begin(); at != expected.end();) {
      at = at->first.first > kMost || at->first.second > kMost ? expected.erase(at) : ++at;
    }
    CHECK(!expected.empty() && panel.pixels == expected && !panel.sent_twice);
  }
}

// The byte-order table: BMPDATA.BIN stored low or high byte first, read from
// memory or through a callback, handed out in either order, copied through
// buffers or, without one, in place. The panel gets the same pixels in every
// row of the table; in place, every block lies in the data itself, and a clip
// that cuts the rows gives one row a block.
void DrawsEitherStoredOrder(const Bytes& table, const Bytes& data) {
  Bytes swapped(data);
  for (size_t i = 0; i + 1 < swapped.size(); i += 2) std::swap(swapped[i], swapped[i + 1]);
  for (const rgb565pack_byte_order stored :
       {RGB565PACK_LOW_BYTE_FIRST, RGB565PACK_HIGH_BYTE_FIRST}) {
    const Bytes& stored_data = stored == RGB565PACK_HIGH_BYTE_FIRST ? swapped : data;
    CallbackFile table_file{&table}, data_file{&stored_data};
    const rgb565pack_source sources[2][2] = {
        {MemorySource(table), MemorySource(stored_data)},
        {CallbackSource(&table_file), CallbackSource(&data_file)}};
    for (int kind = 0; kind < 2; ++kind) {
      rgb565pack_files files;
      rgb565pack_picture picture;
      CHECK(rgb565pack_open(&files, &sources[kind][0], &sources[kind][1]) == RGB565PACK_OK);
      CHECK(rgb565pack_picture_at(&files, 2, &picture) == RGB565PACK_OK);
      const uint16_t w = picture.xsize, h = picture.ysize;
      for (const rgb565pack_byte_order order :
           {RGB565PACK_LOW_BYTE_FIRST, RGB565PACK_HIGH_BYTE_FIRST}) {
        context = std::string("stored ") + (stored ? "high" : "low") + " byte first, " +
                  (kind == 0 ? "memory" : "callback") + ", handed out " + (order ? "high" : "low") +
                  " byte first";
        Bytes whole(2u * w * h);
        const rgb565pack_area all = {0, 0, w, h};
        CHECK(rgb565pack_read_rect_stored(&files, &picture, &all, stored, order, whole.data()) ==
              RGB565PACK_OK);
        bool same = true;
        for (size_t i = 0; i < whole.size(); ++i) {
          same &= whole[i] == data[picture.offset + (i ^ static_cast<size_t>(order))];
        }
        CHECK(same);
        const rgb565pack_area narrow = {2, 0, static_cast<uint16_t>(w - 4), 40};
        for (const rgb565pack_area* clip :
             {static_cast<const rgb565pack_area*>(nullptr), &narrow}) {
          for (const bool buffered : {true, false}) {
            const uint32_t buffer_size = 2u * w * 5;
            Bytes first(buffer_size), second(buffer_size);
            Panel panel;
            const rgb565pack_status status = rgb565pack_draw_stored(
                &files, &picture, -1, -3, clip, stored, order, buffered ? first.data() : nullptr,
                buffered ? second.data() : nullptr, buffer_size, Sink, Wait, &panel);
            const bool in_place = kind == 0 && stored == order && !buffered;
            if (!buffered && !in_place) {
              CHECK(status == RGB565PACK_BAD_ARGUMENT && panel.sink_calls == 0);
              continue;
            }
            CHECK(status == RGB565PACK_OK);
            CHECK(panel.pixels == Expected(data, picture, -1, -3, clip, order));
            CHECK(!panel.overwritten && !panel.sent_twice && panel.in_use.empty());
            bool where = true;
            for (const uint8_t* block : panel.blocks) {
              where &= in_place ? block >= stored_data.data() + picture.offset &&
                                      block < stored_data.data() + picture.offset + 2u * w * h
                                : block == first.data() || block == second.data();
            }
            CHECK(where);
            if (in_place) {  // whole rows, five a block; rows cut by the clip, one a block
              CHECK(panel.blocks.size() == (clip == nullptr ? (h + 4u) / 5u : h - 3u));
            }
          }
        }
      }
    }
  }
  context = "rgb565pack_draw copies, whatever the source";
  rgb565pack_files files;
  rgb565pack_picture picture;
  const rgb565pack_source table_source = MemorySource(table), data_source = MemorySource(data);
  CHECK(rgb565pack_open(&files, &table_source, &data_source) == RGB565PACK_OK);
  CHECK(rgb565pack_picture_at(&files, 2, &picture) == RGB565PACK_OK);
  Panel panel;
  CHECK(rgb565pack_draw(&files, &picture, 0, 0, nullptr, RGB565PACK_LOW_BYTE_FIRST, nullptr,
                        nullptr, 4096, Sink, Wait, &panel) == RGB565PACK_BAD_ARGUMENT);
}

}  // namespace

int main() {
  const auto [table, data] = PackExample();
  context = "the example";
  CHECK(table.size() == 64 && data.size() == 158268);
  DrawsEveryPicture(table, data);
  ReadsWholeBlocks(table, data);
  GivesEveryStatus(table, data);
  RefusesCorruptPairs(table, data);
  DrawsAtTheEndsOfTheCoordinates(table, data);
  DrawsEitherStoredOrder(table, data);
  AcceptsPairsAtTheLimits();
  std::printf("%d passed, %d failed\n", passed, failed);
  return failed == 0 ? 0 : 1;
}
