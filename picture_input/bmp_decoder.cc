// The BMP layout that rgb565pack reads in BMP_FILE (bmp_layout.h), read by
// the same BmpPixelReader: its blue, green, red rows as RGBA, opaque. A file
// of that layout that ends before its pixels do is refused here as cut short,
// where the BMP_FILE run reads the missing pixels as black.
#include <algorithm>
#include <new>
#include <utility>

#include "bitmap_input/bmp_layout.h"
#include "bitmap_input/bmp_pixel_reader.h"
#include "files/little_endian.h"
#include "picture_input/format_decoders.h"

namespace rgb565pack {
namespace {

uint64_t PixelArrayEnd(const uint8_t* head) {
  const auto xsize = static_cast<uint16_t>(GetLittleEndian(head + 18, 2));
  return kPixelArrayStart + uint64_t{RowStride(xsize)} * GetLittleEndian(head + 22, 2);
}

class ServedBmpReader final : public PictureReader {
 public:
  ServedBmpReader(FileSystem& files, const PictureFile& file)
      : PictureReader(file),
        pixels_(BmpPixelReader::kDefaultBlockBytes, files),
        name_(file.name()) {}
  // The file system may throw std::bad_alloc (a test's fault): it is a
  // failure like any other here.
  Status Open(const std::string& path) {
    try {
      return pixels_.Open(path);
    } catch (const std::bad_alloc&) {
      return Status::IoError("cannot read " + name_ + ": out of memory");
    }
  }
  Status ReadRow(uint8_t* rgba) override {
    const uint8_t* bgr = nullptr;
    Status read;
    try {
      read = pixels_.NextRow(&bgr);
    } catch (const std::bad_alloc&) {
      read = Status::IoError("cannot read " + name_ + ": out of memory");
    }
    if (!read.ok()) return read;
    for (uint32_t x = 0; x < header_.width; ++x, bgr += 3, rgba += 4) {
      rgba[0] = bgr[2];
      rgba[1] = bgr[1];
      rgba[2] = bgr[0];
      rgba[3] = 255;
    }
    return Status::Ok();
  }

 private:
  BmpPixelReader pixels_;
  std::string name_;  // for messages
};

}  // namespace

bool HasServedLayout(uint64_t file_length, const uint8_t* head, size_t head_length) {
  if (head_length < kPixelArrayStart) return false;
  // Whether the file is cut short is told apart, below.
  const uint64_t length = std::max(file_length, PixelArrayEnd(head));
  return DescribeLayoutDifferences(head, length).empty();
}

Status OpenServedBmp(std::unique_ptr<PictureFile> file, std::unique_ptr<PictureReader>* reader) {
  // The header was read from the same bytes: the sizes agree.
  uint8_t head[kPixelArrayStart];
  size_t got = 0;
  if (!file->Read(head, sizeof head, &got)) return file->failure();
  if (got < sizeof head || file->length() < PixelArrayEnd(head)) return file->CutShort();
  auto bmp = std::make_unique<ServedBmpReader>(file->files(), *file);
  const std::string path = file->path();
  file.reset();  // BmpPixelReader opens the file itself
  Status opened = bmp->Open(path);
  if (!opened.ok()) return opened;
  *reader = std::move(bmp);
  return Status::Ok();
}

}  // namespace rgb565pack
