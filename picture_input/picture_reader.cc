// PROVISIONAL stand-in until the decoders land: BMP only.
#include "picture_input/picture_reader.h"

#include "bitmap_input/bmp_pixel_reader.h"

namespace rgb565pack {
namespace {

class Bmp final : public PictureReader {
 public:
  Bmp(FileSystem& files) : reader_(BmpPixelReader::kDefaultBlockBytes, files) {}
  Status Open(const std::string& path, const PictureHeader& header) {
    header_ = header;
    return reader_.Open(path);
  }
  Status ReadRow(uint8_t* rgba) override {
    const uint8_t* row = nullptr;
    Status read = reader_.NextRow(&row);
    for (uint32_t x = 0; x < header_.width; ++x) {
      rgba[4 * x] = row[3 * x + 2], rgba[4 * x + 1] = row[3 * x + 1], rgba[4 * x + 2] = row[3 * x];
      rgba[4 * x + 3] = 255;
    }
    return read;
  }

 private:
  BmpPixelReader reader_;
};

}  // namespace

Status OpenPicture(FileSystem& files, const std::string& path,
                   std::unique_ptr<PictureReader>* reader) {
  File file;
  FileFacts facts;
  if (Status opened = files.OpenForReading(path, &file, &facts); !opened.ok()) return opened;
  uint8_t head[64] = {};
  size_t got = 0, more = 0;
  if (Status read = files.ReadAt(file, 0, head, sizeof head, &got); !read.ok()) return read;
  PictureHeader header;
  if (Status h = ReadPictureHeader(path, head, got, facts.length, &header, &more); !h.ok())
    return h;
  auto bmp = std::make_unique<Bmp>(files);
  if (Status o = bmp->Open(path, header); !o.ok()) return o;
  *reader = std::move(bmp);
  return Status::Ok();
}

std::string PictureDecoders() { return "BMP"; }

}  // namespace rgb565pack
