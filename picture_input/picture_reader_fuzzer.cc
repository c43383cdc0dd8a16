// libFuzzer target: any bytes, as a picture file, through OpenPicture and
// every row of the reader it gives: the header check, then libpng,
// libjpeg-turbo, giflib, libwebp, stb_image or the served BMP reader, as the
// bytes' signature picks. AddressSanitizer and UBSan catch what goes wrong
// inside them and in the code around them.
//
// It checks the reader's promises: a reader has the size that the header
// check reads from the same bytes; every failure, at opening or at a row,
// names the file; nothing is thrown. Pictures that claim more than kMaxPixels
// pixels are refused from their header, as the tool refuses a picture past
// its limits, so that every run stays fast and small (run with -rss_limit_mb).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "picture_input/picture_header.h"
#include "picture_input/picture_reader.h"

namespace {

constexpr uint64_t kMaxPixels = 1 << 18;

const std::string& PicturePath() {
  static const std::string path = [] {
    const char* folder = std::getenv("TMPDIR");
    return std::string(folder != nullptr ? folder : "/tmp") + "/rgb565pack_fuzz_" +
           std::to_string(reinterpret_cast<uintptr_t>(&path)) + ".picture";
  }();
  return path;
}

void MustNameTheFile(const rgb565pack::Status& status) {
  if (status.message().find(PicturePath()) == std::string::npos) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace rgb565pack;
  PictureHeader header;
  size_t more = 0;
  if (ReadPictureHeader(PicturePath(), data, size, size, &header, &more).ok() &&
      uint64_t{header.width} * header.height > kMaxPixels) {
    return 0;
  }
  std::FILE* file = std::fopen(PicturePath().c_str(), "wb");
  if (file == nullptr || std::fwrite(data, 1, size, file) != size || std::fclose(file) != 0) {
    std::abort();
  }
  std::unique_ptr<PictureReader> reader;
  const Status opened = OpenPicture(RealFileSystem(), PicturePath(), &reader);
  if (!opened.ok()) {
    MustNameTheFile(opened);
    return 0;
  }
  if (reader == nullptr || reader->width() != header.width || reader->height() != header.height) {
    std::abort();
  }
  std::vector<uint8_t> row(size_t{4} * reader->width());
  for (uint32_t y = 0; y < reader->height(); ++y) {
    const Status read = reader->ReadRow(row.data());
    if (!read.ok()) {
      MustNameTheFile(read);
      break;
    }
  }
  return 0;
}
