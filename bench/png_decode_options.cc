// The ways of decoding a PNG that rgb565pack could take, each timed alone on
// the same files, one thread, files already in memory: libpng row by row as
// rgb565pack reads it (small reads, or the whole file handed over at once,
// or a larger IDAT buffer), libpng's whole-image call, and the inflate floors
// that a faster PNG reader could not go below: zlib's inflate of all the
// image data in one call, and libdeflate's (when built with it). The floors
// inflate only: they undo no filter, so they are not decoders. A benchmark,
// run by hand:
//
//   png_decode_options [--rounds N] FILE.png...
//
// Prints each way's best total seconds of N rounds (5) over all the files,
// and its speed against the first.
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#if defined(RGB565PACK_HAVE_LIBDEFLATE)
#include <libdeflate.h>
#endif

namespace {

struct Source {
  std::vector<uint8_t> bytes;
  size_t at = 0;
  size_t read_size = 0;  // the most one read hands over; 0: what libpng asks
};

struct Png {
  std::vector<uint8_t> file;
  std::vector<uint8_t> idat;  // the image data, its chunks joined
  uint32_t width = 0, height = 0, channels = 0;
};

void OnRead(png_structp png, png_bytep out, size_t count) {
  auto* source = static_cast<Source*>(png_get_io_ptr(png));
  if (source->at + count > source->bytes.size()) png_error(png, "read");
  std::memcpy(out, source->bytes.data() + source->at, count);
  source->at += count;
}

// rgb565pack's settings, rows to RGBA.
void DecodeWithLibpng(const Png& picture, size_t idat_buffer, bool whole,
                      std::vector<uint8_t>* pixels) {
  Source source{picture.file, 0, 0};
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) std::abort();
  png_set_read_fn(png, &source, OnRead);
  png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
  if (idat_buffer != 0) png_set_compression_buffer_size(png, idat_buffer);
  png_read_info(png, info);
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  png_read_update_info(png, info);
  const size_t row_bytes = png_get_rowbytes(png, info);
  pixels->resize(row_bytes * picture.height);
  if (whole) {
    std::vector<png_bytep> rows(picture.height);
    for (uint32_t y = 0; y < picture.height; ++y) rows[y] = pixels->data() + y * row_bytes;
    png_read_image(png, rows.data());
  } else {
    for (uint32_t y = 0; y < picture.height; ++y) {
      png_read_row(png, pixels->data() + (y % 16) * row_bytes, nullptr);
    }
  }
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
}

uint32_t Big32(const uint8_t* p) {
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

// The chunks' image data joined (no CRC checked: this only feeds the floors).
bool Load(const char* path, Png* picture) {
  std::ifstream in(path, std::ios::binary);
  picture->file.assign(std::istreambuf_iterator<char>(in), {});
  const std::vector<uint8_t>& f = picture->file;
  if (f.size() < 33) return false;
  picture->width = Big32(&f[16]);
  picture->height = Big32(&f[20]);
  const uint8_t colour = f[25];
  picture->channels = colour == 2 ? 3 : colour == 6 ? 4 : colour == 4 ? 2 : 1;
  for (size_t at = 8; at + 12 <= f.size();) {
    const uint32_t length = Big32(&f[at]);
    if (std::memcmp(&f[at + 4], "IDAT", 4) == 0) {
      picture->idat.insert(picture->idat.end(), f.begin() + at + 8, f.begin() + at + 8 + length);
    }
    at += 12 + size_t{length};
  }
  return true;
}

size_t FilteredBytes(const Png& picture) {
  return (size_t{picture.width} * picture.channels + 1) * picture.height;
}

void InflateWithZlib(const Png& picture, std::vector<uint8_t>* out) {
  out->resize(FilteredBytes(picture));
  z_stream stream{};
  inflateInit(&stream);
  stream.next_in = const_cast<Bytef*>(picture.idat.data());
  stream.avail_in = static_cast<uInt>(picture.idat.size());
  stream.next_out = out->data();
  stream.avail_out = static_cast<uInt>(out->size());
  if (inflate(&stream, Z_FINISH) != Z_STREAM_END) std::abort();
  inflateEnd(&stream);
}

#if defined(RGB565PACK_HAVE_LIBDEFLATE)
void InflateWithLibdeflate(libdeflate_decompressor* decompressor, const Png& picture,
                           std::vector<uint8_t>* out) {
  out->resize(FilteredBytes(picture));
  size_t got = 0;
  if (libdeflate_zlib_decompress(decompressor, picture.idat.data(), picture.idat.size(),
                                 out->data(), out->size(), &got) != LIBDEFLATE_SUCCESS) {
    std::abort();
  }
}
#endif

}  // namespace

int main(int argc, char** argv) {
  int rounds = 5;
  std::vector<Png> pictures;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc) {
      rounds = std::atoi(argv[++i]);
      continue;
    }
    pictures.emplace_back();
    if (!Load(argv[i], &pictures.back())) return std::fprintf(stderr, "%s?\n", argv[i]), 2;
  }
  if (pictures.empty()) return std::fprintf(stderr, "png_decode_options FILE.png...\n"), 2;
  std::vector<uint8_t> out;
  struct Way {
    const char* name;
    std::function<void(const Png&)> decode;
  };
  std::vector<Way> ways = {
      {"libpng, row by row, 8 KiB IDAT buffer (rgb565pack)",
       [&](const Png& p) { DecodeWithLibpng(p, 0, false, &out); }},
      {"libpng, row by row, 1 MiB IDAT buffer",
       [&](const Png& p) { DecodeWithLibpng(p, 1 << 20, false, &out); }},
      {"libpng, png_read_image", [&](const Png& p) { DecodeWithLibpng(p, 1 << 20, true, &out); }},
      {"zlib, one inflate() (no unfiltering)", [&](const Png& p) { InflateWithZlib(p, &out); }},
  };
#if defined(RGB565PACK_HAVE_LIBDEFLATE)
  libdeflate_decompressor* decompressor = libdeflate_alloc_decompressor();
  ways.push_back({"libdeflate, one call (no unfiltering)",
                  [&](const Png& p) { InflateWithLibdeflate(decompressor, p, &out); }});
#endif
  std::vector<double> best(ways.size(), 1e9);
  for (int round = 0; round < rounds; ++round) {
    for (size_t w = 0; w < ways.size(); ++w) {
      const auto start = std::chrono::steady_clock::now();
      for (const Png& picture : pictures) ways[w].decode(picture);
      const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
      best[w] = std::min(best[w], took.count());
    }
  }
  for (size_t w = 0; w < ways.size(); ++w) {
    std::printf("%-55s %8.3f s  %.2f x the first's speed\n", ways[w].name, best[w],
                best[0] / best[w]);
  }
  return 0;
}
