// PNG, JPEG, GIF and BMP through stb_image (Debian's libstb-dev), wherever it
// is found: each of PNG, JPEG and GIF whose library the build lacks (all
// three on Windows), and BMP of other layouts than the served one in every
// such build. Its implementation is compiled here, once, for those formats
// only and no file I/O of its own.
// stb_image decodes whole; the orientation from the header is applied here,
// since stb_image reads no EXIF. It turns inverted CMYK into RGB itself, with
// the product rounded where Chromium rounds it down (1 level apart at most),
// and cuts 16-bit samples to their high byte, as Chromium does.
#include <climits>
#include <cstdlib>
#include <utility>
#include <vector>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
// Only the formats that no library of the build reads: BMP, at least.
#if !defined(RGB565PACK_WITH_LIBPNG)
#define STBI_ONLY_PNG
#endif
#if !defined(RGB565PACK_WITH_LIBJPEG)
#define STBI_ONLY_JPEG
#endif
#if !defined(RGB565PACK_WITH_GIFLIB)
#define STBI_ONLY_GIF
#endif
#define STBI_ONLY_BMP
#include "picture_input/decoded_picture.h"
#include "picture_input/format_decoders.h"
#include "stb_image.h"

namespace rgb565pack {
namespace {

int OnRead(void* user, char* bytes, int count) {
  auto* file = static_cast<PictureFile*>(user);
  size_t got = 0;
  if (count <= 0 ||
      !file->Read(reinterpret_cast<uint8_t*>(bytes), static_cast<size_t>(count), &got)) {
    return 0;
  }
  return static_cast<int>(got);
}

void OnSkip(void* user, int count) {
  if (count > 0) static_cast<PictureFile*>(user)->Skip(static_cast<uint64_t>(count));
}

int OnEnd(void* user) {
  const auto* file = static_cast<PictureFile*>(user);
  return file->at_end() || !file->failure().ok() || file->position() >= file->length();
}

void Release(void* pixels) { stbi_image_free(pixels); }

// Whether a GIF holds the whole of its first frame: its blocks walked, by
// their sizes, to the end of the frame's data. stb_image reads zeros past the
// end of a GIF and goes on, so a file cut short is told apart here.
bool HasWholeFirstFrame(const std::vector<uint8_t>& gif) {
  const auto table = [](uint8_t flags) {
    return flags & 0x80 ? size_t{3} << ((flags & 7) + 1) : 0;
  };
  if (gif.size() < 13) return false;
  size_t at = 13 + table(gif[10]);
  const auto skip_blocks = [&] {  // sub-blocks up to the empty one
    while (at < gif.size() && gif[at] != 0) at += 1 + size_t{gif[at]};
    if (at >= gif.size()) return false;
    ++at;
    return true;
  };
  while (at < gif.size()) {
    if (gif[at] == 0x21) {
      at += 2;
      if (!skip_blocks()) return false;
    } else if (gif[at] == 0x2C) {
      if (at + 11 > gif.size()) return false;
      at += 10 + table(gif[at + 9]) + 1;  // the descriptor, its colour table, the code size
      return skip_blocks();
    } else {
      return true;  // not a frame: stb_image says what is wrong
    }
  }
  return false;
}

}  // namespace

Status OpenWithStbImage(std::unique_ptr<PictureFile> file, std::unique_ptr<PictureReader>* reader) {
  const PictureHeader& header = file->header();
  const bool quarter = header.orientation >= 5;
  const uint32_t width = quarter ? header.height : header.width;
  const uint32_t height = quarter ? header.width : header.height;
  if (uint64_t{width} * height > INT_MAX / 4) return file->TooLarge();
  int got_width = 0, got_height = 0, channels = 0;
  stbi_uc* pixels = nullptr;
  if (header.format == PictureFormat::kGif) {
    std::vector<uint8_t> gif;
    if (!file->ReadRest(&gif)) return file->failure();
    if (!HasWholeFirstFrame(gif) || gif.size() > INT_MAX) return file->CutShort();
    pixels = stbi_load_from_memory(gif.data(), static_cast<int>(gif.size()), &got_width,
                                   &got_height, &channels, 4);
  } else {
    const stbi_io_callbacks callbacks = {OnRead, OnSkip, OnEnd};
    pixels =
        stbi_load_from_callbacks(&callbacks, file.get(), &got_width, &got_height, &channels, 4);
  }
  if (pixels == nullptr) {
    if (!file->failure().ok()) return file->failure();
    if (file->at_end()) return file->CutShort();
    const char* reason = stbi_failure_reason();
    return file->Corrupt(std::string(reason != nullptr ? reason : "unknown error") +
                         " (stb_image)");
  }
  DecodedPicture picture;
  picture.Adopt(pixels, static_cast<uint32_t>(got_width), static_cast<uint32_t>(got_height),
                Release);
  if (!file->failure().ok()) return file->failure();
  if (static_cast<uint32_t>(got_width) != width || static_cast<uint32_t>(got_height) != height) {
    return file->Corrupt("its pixels are not the size its header gave");
  }
  *reader = std::make_unique<DecodedPictureReader>(*file, std::move(picture));
  return Status::Ok();
}

}  // namespace rgb565pack
