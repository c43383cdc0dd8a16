// A picture decoded whole into memory: RGBA as the file stores it, handed
// out row by row as it is shown, turned by its EXIF orientation (1 to 8) the
// way browsers turn it. For the formats and cases that cannot be decoded a
// row at a time (interlaced, turned, or a library that decodes whole).
#ifndef RGB565PACK_PICTURE_INPUT_DECODED_PICTURE_H_
#define RGB565PACK_PICTURE_INPUT_DECODED_PICTURE_H_

#include <cstddef>
#include <cstdint>
#include <memory>

#include "files/status.h"
#include "picture_input/picture_file.h"
#include "picture_input/picture_reader.h"

namespace rgb565pack {

// Gives a picture's memory back: to the library that made it, or delete[].
struct PixelRelease {
  void (*release)(void*) = nullptr;
  void operator()(uint8_t* pixels) const {
    if (release != nullptr) {
      release(pixels);
    } else {
      delete[] pixels;
    }
  }
};

class DecodedPicture {
 public:
  // Makes room for the stored pixels of `file`'s picture (its header's size,
  // sides swapped back where the orientation turns it a quarter). False, with
  // nothing held, where the machine has no such room.
  bool Allocate(const PictureFile& file);
  uint32_t stored_width() const { return width_; }
  uint32_t stored_height() const { return height_; }
  uint8_t* stored_row(uint32_t y) { return pixels_.get() + size_t{4} * width_ * y; }
  uint8_t* pixels() { return pixels_.get(); }
  // Takes the stored pixels that a library decoded into memory of its own,
  // to be given back with `release`.
  void Adopt(uint8_t* pixels, uint32_t width, uint32_t height, void (*release)(void*));

  // Row `y` of the picture as shown with `orientation`.
  void ShownRow(unsigned orientation, uint32_t y, uint8_t* rgba) const;

 private:
  uint32_t width_ = 0, height_ = 0;
  std::unique_ptr<uint8_t[], PixelRelease> pixels_;
};

// Hands out a decoded picture's rows as shown.
class DecodedPictureReader final : public PictureReader {
 public:
  DecodedPictureReader(const PictureFile& file, DecodedPicture picture);
  Status ReadRow(uint8_t* rgba) override;

 private:
  DecodedPicture picture_;
  uint32_t next_row_ = 0;
};

// For a library reader that hands out rows itself unless its picture must be
// decoded whole (`Start(&whole)` says which; then `DecodeWhole`): `*reader`
// becomes the library reader, or a DecodedPictureReader over what it decoded.
template <typename LibraryReader>
Status RowsOrWhole(std::unique_ptr<LibraryReader> library,
                   std::unique_ptr<PictureReader>* reader) {
  bool whole = false;
  if (Status started = library->Start(&whole); !started.ok()) return started;
  if (!whole) {
    *reader = std::move(library);
    return Status::Ok();
  }
  DecodedPicture picture;
  if (Status decoded = library->DecodeWhole(&picture); !decoded.ok()) return decoded;
  *reader = std::make_unique<DecodedPictureReader>(library->file(), std::move(picture));
  return Status::Ok();
}

}  // namespace rgb565pack

#endif  // RGB565PACK_PICTURE_INPUT_DECODED_PICTURE_H_
