/*
 * Holds a whole picture as one block of RGBA pixels in stored order and turns it only on the way
 * out, a shown row at a time. Allocate or Adopt must set the block and its stored size before
 * ShownRow reads them. The reader counts rows from 0 and passes each number to ShownRow with the
 * header's orientation.
 */
#include "picture_input/decoded_picture.h"

#include <cstring>
#include <new>
#include <utility>

namespace rgb565pack {

bool DecodedPicture::Allocate(const PictureFile& file) {
  const PictureHeader& header = file.header();
  // The header gives the size as shown: one of 30 by 40 with orientation 6 is stored 40 wide and
  // 30 high.
  const bool quarter = header.orientation >= 5;
  const uint64_t width = quarter ? header.height : header.width;
  const uint64_t height = quarter ? header.width : header.height;
  const uint64_t bytes = 4 * width * height;  // sides are below 2^31: no overflow
  // Where size_t has 32 bits, this refuses 2 GiB or more before the cast below could cut the
  // count.
  if (bytes > SIZE_MAX / 2) return false;
  // The empty PixelRelease means delete[], which matches this new[].
  pixels_ = std::unique_ptr<uint8_t[], PixelRelease>(
      new (std::nothrow) uint8_t[static_cast<size_t>(bytes)], PixelRelease{});
  if (!pixels_) return false;
  width_ = static_cast<uint32_t>(width);
  height_ = static_cast<uint32_t>(height);
  return true;
}

void DecodedPicture::Adopt(uint8_t* pixels, uint32_t width, uint32_t height,
                           void (*release)(void*)) {
  pixels_ = std::unique_ptr<uint8_t[], PixelRelease>(pixels, PixelRelease{release});
  width_ = width;
  height_ = height;
}

void DecodedPicture::ShownRow(unsigned orientation, uint32_t y, uint8_t* rgba) const {
  const uint8_t* pixels = pixels_.get();
  const size_t stride = size_t{4} * width_;
  // With orientation 3 and 2 stored rows of 3 pixels, shown row 0 is stored row 1, read from x = 2
  // down to 0.
  if (orientation <= 4) {
    // The stored rows, flipped top to bottom (3, 4), each mirrored (2, 3).
    const uint32_t from = orientation == 3 || orientation == 4 ? height_ - 1 - y : y;
    const uint8_t* row = pixels + stride * from;
    if (orientation == 2 || orientation == 3) {
      for (uint32_t x = 0; x < width_; ++x)
        std::memcpy(rgba + 4 * x, row + 4 * (width_ - 1 - x), 4);
    } else {
      std::memcpy(rgba, row, stride);
    }
    return;
  }
  // A quarter turn: the shown row y is a stored column, shown x a stored row.
  // 5 transposes, 6 turns clockwise, 7 transverses, 8 turns anticlockwise.
  const uint32_t column = orientation == 5 || orientation == 6 ? y : width_ - 1 - y;
  const bool upward = orientation == 6 || orientation == 7;  // stored rows bottom to top
  // A shown row has height_ pixels here, so `rgba` needs 4 * height_ bytes. With orientation 6 and
  // 2 stored rows, shown row 0 is column 0 of stored row 1, then of row 0.
  for (uint32_t x = 0; x < height_; ++x) {
    const uint32_t from = upward ? height_ - 1 - x : x;
    std::memcpy(rgba + 4 * size_t{x}, pixels + stride * from + 4 * size_t{column}, 4);
  }
}

DecodedPictureReader::DecodedPictureReader(const PictureFile& file, DecodedPicture picture)
    : PictureReader(file), picture_(std::move(picture)) {}

Status DecodedPictureReader::ReadRow(uint8_t* rgba) {
  // The count is not checked against the height: the caller stops after the last shown row.
  picture_.ShownRow(header_.orientation, next_row_++, rgba);
  return Status::Ok();
}

}  // namespace rgb565pack
