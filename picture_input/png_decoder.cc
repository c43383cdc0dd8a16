// PNG through libpng, with the transforms that Chromium's PNG decoder asks
// for: palettes, grey below 8 bits and tRNS expanded to RGBA, grey made RGB,
// and 16-bit samples cut to their high byte (png_set_strip_16), which is what
// Chromium gives: checked on every one of the 65536 grey values, and on RGBA
// with partial alpha read through WebGL. Gamma and profiles are left alone.
// Like Chromium, it refuses a chunk whose CRC is wrong and takes image data
// whose zlib check (Adler-32) is wrong: both tried in Chromium. Not checking
// that sum is also a twentieth of the time it takes to read a PNG.
//
// Unlike Chromium, it refuses what libpng only warns about where the data is
// wrong: a CRC error in any chunk, image data beyond the picture's rows. A
// zlib stream that ends before the last row, and a file that ends before its
// IEND (read after the last row), are refused as cut short. libpng's benign
// errors stay warnings, so that those on metadata alone (a known incorrect
// sRGB profile, a bad text chunk) leave the picture as browsers show it.
//
// libpng reports errors by longjmp to the setjmp of the call that failed;
// nothing with a destructor is created between those two points, and the
// read callback keeps the file's failures in the PictureFile before it calls
// png_error.
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "picture_input/decoded_picture.h"
#include "picture_input/format_decoders.h"

namespace rgb565pack {
namespace {

class PngReader final : public PictureReader {
 public:
  explicit PngReader(std::unique_ptr<PictureFile> file)
      : PictureReader(*file), file_(std::move(file)) {}
  ~PngReader() override {
    if (png_ != nullptr) png_destroy_read_struct(&png_, &info_, nullptr);
  }
  PngReader(const PngReader&) = delete;
  PngReader& operator=(const PngReader&) = delete;

  // Reads the header and sets the transforms; `*whole` tells whether the
  // picture must be decoded whole (interlaced, or turned).
  Status Start(bool* whole);
  Status DecodeWhole(DecodedPicture* picture);
  Status ReadRow(uint8_t* rgba) override;
  const PictureFile& file() const { return *file_; }

 private:
  static void OnError(png_structp png, png_const_charp message) {
    auto* self = static_cast<PngReader*>(png_get_error_ptr(png));
    std::snprintf(self->words_, sizeof self->words_, "%s", message);
    png_longjmp(png, 1);
  }
  // A warning that the data is wrong is an error; others are not printed.
  // Nothing with a destructor here: png_error longjmps.
  static void OnWarning(png_structp png, png_const_charp message) {
    for (const char* wrong : {"CRC error", "image data", "compressed data", "compression data"}) {
      if (std::strstr(message, wrong) != nullptr) png_error(png, message);
    }
  }
  static void OnRead(png_structp png, png_bytep bytes, size_t count) {
    auto* self = static_cast<PngReader*>(png_get_io_ptr(png));
    size_t got = 0;
    if (!self->file_->Read(bytes, count, &got) || got != count) {
      self->ran_out_ = self->file_->failure().ok();
      png_error(png, "read");
    }
  }
  // What stopped libpng (PictureFile::Stopped). The file may have been read
  // to its end before libpng found a fault: only libpng asking for more is
  // its end.
  Status Failure() {
    return failure_ =
               file_->Stopped({.library = "libpng",
                               .ran_out = ran_out_,
                               .ends_early = std::strstr(words_, "Not enough image data") != nullptr
                                                 ? "its PNG image data ends before its last row"
                                                 : nullptr,
                               .words = words_});
  }
  // After the last row: the chunks after the image data, up to IEND.
  void FinishIfLast() {
    if (++rows_read_ == header_.height) png_read_end(png_, nullptr);
  }

  std::unique_ptr<PictureFile> file_;
  png_structp png_ = nullptr;
  png_infop info_ = nullptr;
  char words_[200] = "";
  bool ran_out_ = false;  // libpng asked for bytes past the file's end
  uint32_t rows_read_ = 0;
  Status failure_;
};

Status PngReader::Start(bool* whole) {
  png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, this, OnError, OnWarning);
  if (png_ == nullptr) return failure_ = file_->TooLarge();
  info_ = png_create_info_struct(png_);
  if (info_ == nullptr) return failure_ = file_->TooLarge();
  if (setjmp(png_jmpbuf(png_))) return Failure();
  png_set_read_fn(png_, this, OnRead);
#if defined(PNG_BENIGN_ERRORS_SUPPORTED)
  png_set_benign_errors(png_, 1);  // as warnings, which OnWarning judges
#endif
#if defined(PNG_IGNORE_ADLER32)
  png_set_option(png_, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
#endif
  png_read_info(png_, info_);
  png_set_expand(png_);
  png_set_strip_16(png_);
  png_set_gray_to_rgb(png_);
  png_set_add_alpha(png_, 0xFF, PNG_FILLER_AFTER);
  const bool interlaced = png_set_interlace_handling(png_) > 1;
  png_read_update_info(png_, info_);
  const bool quarter = header_.orientation >= 5;
  if (png_get_image_width(png_, info_) != (quarter ? header_.height : header_.width) ||
      png_get_image_height(png_, info_) != (quarter ? header_.width : header_.height) ||
      png_get_rowbytes(png_, info_) != size_t{4} * png_get_image_width(png_, info_)) {
    png_error(png_, "the decoded rows are not the header's");
  }
  *whole = interlaced || header_.orientation != 1;
  return Status::Ok();
}

Status PngReader::DecodeWhole(DecodedPicture* picture) {
  if (!picture->Allocate(*file_)) return failure_ = file_->TooLarge();
  std::vector<png_bytep> rows(picture->stored_height());
  for (uint32_t y = 0; y < picture->stored_height(); ++y) rows[y] = picture->stored_row(y);
  if (setjmp(png_jmpbuf(png_))) return Failure();
  png_read_image(png_, rows.data());
  png_read_end(png_, nullptr);
  return Status::Ok();
}

Status PngReader::ReadRow(uint8_t* rgba) {
  if (!failure_.ok()) return failure_;
  if (setjmp(png_jmpbuf(png_))) return Failure();
  png_read_row(png_, rgba, nullptr);
  FinishIfLast();
  return Status::Ok();
}

}  // namespace

Status OpenPngWithLibpng(std::unique_ptr<PictureFile> file,
                         std::unique_ptr<PictureReader>* reader) {
  return RowsOrWhole(std::make_unique<PngReader>(std::move(file)), reader);
}

std::string LibpngVersion() { return std::string("libpng ") + png_get_libpng_ver(nullptr); }

}  // namespace rgb565pack
