// JPEG through libjpeg-turbo, set up as Chromium's JPEG decoder sets it up:
// the accurate integer IDCT (JDCT_ISLOW), fancy upsampling and block
// smoothing on; YCbCr, grey and RGB out as RGBA; CMYK and YCCK out as CMYK,
// turned into RGB as Chromium does, as Adobe's inverted CMYK: R = C * K / 255
// (rounded down), whatever the file's Adobe marker says. Like Chromium, it
// gives up on a progressive file of 100 scans or more. EXIF orientation comes
// from the header (picture_header.h) and is applied to the decoded picture.
//
// Unlike Chromium, it never draws what is not in the file. libjpeg pads a
// scan that stops early with zeros and only warns: here the warnings that
// data is missing (a scan that stops at a marker, the file's end before EOI)
// refuse the picture as cut short, and those that data is wrong (a bad
// Huffman or arithmetic code, bytes before a marker, a bogus progression) as
// corrupt. After the last row the file is read on to its EOI, so that a file
// cut short after its rows is refused too. Only the warnings on version
// numbers (JFIF's, Adobe's transform) leave the picture alone.
//
// libjpeg reports errors through error_exit, which longjmps to the setjmp of
// the call that failed; nothing with a destructor is created between those
// points, and the source manager keeps the file's failures in the PictureFile.
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <utility>

// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>
// After jpeglib.h: the message codes of its warnings.
#include <jerror.h>

#include "picture_input/decoded_picture.h"
#include "picture_input/format_decoders.h"

namespace rgb565pack {
namespace {

constexpr int kMostScans = 100;  // Chromium's limit

class JpegReader final : public PictureReader {
 public:
  explicit JpegReader(std::unique_ptr<PictureFile> file)
      : PictureReader(*file), file_(std::move(file)) {
    std::memset(&info_, 0, sizeof info_);
    std::memset(&error_, 0, sizeof error_);
    std::memset(&source_, 0, sizeof source_);
    std::memset(&progress_, 0, sizeof progress_);
  }
  ~JpegReader() override {
    if (created_) jpeg_destroy_decompress(&info_);
  }
  JpegReader(const JpegReader&) = delete;
  JpegReader& operator=(const JpegReader&) = delete;

  // Reads the header and starts decompressing (a progressive file is read
  // whole here); `*whole` tells whether the picture is turned, and so must be
  // decoded whole.
  Status Start(bool* whole);
  Status DecodeWhole(DecodedPicture* picture);
  Status ReadRow(uint8_t* rgba) override;
  const PictureFile& file() const { return *file_; }

 private:
  // Decodes the next row into `row`; false when libjpeg failed (Failure()).
  bool ReadScanline(uint8_t* row);

  struct ErrorManager {
    jpeg_error_mgr pub;  // first, so that libjpeg's pointer is this one's
    JpegReader* reader;
    std::jmp_buf jump;
  };

  static JpegReader* Of(j_common_ptr info) {
    return reinterpret_cast<ErrorManager*>(info->err)->reader;
  }
  static void OnError(j_common_ptr info) {
    JpegReader* self = Of(info);
    (*info->err->format_message)(info, self->words_);
    std::longjmp(self->error_.jump, 1);
  }
  // Nothing is printed. A warning (level -1) that data is missing or wrong
  // ends the call as an error would, and Failure() says which it was.
  static void OnMessage(j_common_ptr info, int level) {
    if (level >= 0) return;  // trace messages
    ++info->err->num_warnings;
    JpegReader* self = Of(info);
    switch (info->err->msg_code) {
      case JWRN_JFIF_MAJOR:
      case JWRN_ADOBE_XFORM:
        return;
      case JWRN_HIT_MARKER:
      case JWRN_JPEG_EOF:
        self->stopped_early_ = true;
        break;
      default:
        (*info->err->format_message)(info, self->words_);
        break;
    }
    std::longjmp(self->error_.jump, 1);
  }
  static void OnProgress(j_common_ptr info) {
    const auto* decompress = reinterpret_cast<j_decompress_ptr>(info);
    if (decompress->input_scan_number >= kMostScans) {
      std::snprintf(Of(info)->words_, sizeof Of(info)->words_, "%d scans or more", kMostScans);
      std::longjmp(Of(info)->error_.jump, 1);
    }
  }
  static void OnStart(j_decompress_ptr) {}
  static boolean OnFill(j_decompress_ptr info) {
    JpegReader* self = Of(reinterpret_cast<j_common_ptr>(info));
    size_t got = 0;
    if (!self->file_->Read(self->input_.get(), PictureFile::kBlockBytes, &got) || got == 0) {
      self->ran_out_ = got == 0 && self->file_->failure().ok();
      std::longjmp(self->error_.jump, 1);  // the file's failure, or its end
    }
    info->src->next_input_byte = self->input_.get();
    info->src->bytes_in_buffer = got;
    return TRUE;
  }
  static void OnSkip(j_decompress_ptr info, long count) {
    if (count <= 0) return;
    jpeg_source_mgr* source = info->src;
    const auto skipped = static_cast<unsigned long>(count);
    if (skipped <= source->bytes_in_buffer) {
      source->next_input_byte += skipped;
      source->bytes_in_buffer -= skipped;
      return;
    }
    Of(reinterpret_cast<j_common_ptr>(info))->file_->Skip(skipped - source->bytes_in_buffer);
    source->bytes_in_buffer = 0;
  }
  static void OnEnd(j_decompress_ptr) {}

  // What stopped libjpeg (PictureFile::Stopped). The file may have been read
  // to its end before libjpeg found a fault: only libjpeg asking for more is
  // its end.
  Status Failure() {
    return failure_ = file_->Stopped(
               {.library = "libjpeg",
                .ran_out = ran_out_,
                .ends_early =
                    stopped_early_ ? "its JPEG data stops in the middle of a scan" : nullptr,
                .words = words_});
  }
  // Turns a row of inverted CMYK into RGBA.
  void FromCmyk(const uint8_t* cmyk, uint8_t* rgba) const {
    for (JDIMENSION x = 0; x < info_.output_width; ++x, cmyk += 4, rgba += 4) {
      const unsigned k = cmyk[3];
      rgba[0] = static_cast<uint8_t>(cmyk[0] * k / 255);
      rgba[1] = static_cast<uint8_t>(cmyk[1] * k / 255);
      rgba[2] = static_cast<uint8_t>(cmyk[2] * k / 255);
      rgba[3] = 255;
    }
  }

  std::unique_ptr<PictureFile> file_;
  jpeg_decompress_struct info_;
  ErrorManager error_;
  jpeg_source_mgr source_;
  jpeg_progress_mgr progress_;
  bool created_ = false;
  bool cmyk_ = false;
  bool ran_out_ = false;        // libjpeg asked for bytes past the file's end
  bool stopped_early_ = false;  // libjpeg warned that a scan's data stops early
  std::unique_ptr<uint8_t[]> input_;
  std::unique_ptr<uint8_t[]> cmyk_row_;
  uint8_t* row_ = nullptr;  // where ReadScanline puts its row
  char words_[JMSG_LENGTH_MAX] = "";
  Status failure_;
};

Status JpegReader::Start(bool* whole) {
  input_.reset(new (std::nothrow) uint8_t[PictureFile::kBlockBytes]);
  if (!input_) return failure_ = file_->TooLarge();
  info_.err = jpeg_std_error(&error_.pub);
  error_.pub.error_exit = OnError;
  error_.pub.emit_message = OnMessage;
  error_.reader = this;
  if (setjmp(error_.jump)) return Failure();
  jpeg_create_decompress(&info_);
  created_ = true;
  source_.init_source = OnStart;
  source_.fill_input_buffer = OnFill;
  source_.skip_input_data = OnSkip;
  source_.resync_to_restart = jpeg_resync_to_restart;
  source_.term_source = OnEnd;
  info_.src = &source_;
  progress_.progress_monitor = OnProgress;
  info_.progress = &progress_;
  jpeg_read_header(&info_, TRUE);
  switch (info_.jpeg_color_space) {
    case JCS_YCbCr:
    case JCS_GRAYSCALE:
    case JCS_RGB:
      info_.out_color_space = JCS_EXT_RGBA;
      break;
    case JCS_CMYK:
    case JCS_YCCK:
      info_.out_color_space = JCS_CMYK;
      cmyk_ = true;
      break;
    default:
      std::snprintf(words_, sizeof words_, "colour space %d is none that browsers show",
                    static_cast<int>(info_.jpeg_color_space));
      std::longjmp(error_.jump, 1);
  }
  info_.dct_method = JDCT_ISLOW;
  info_.dither_mode = JDITHER_FS;
  info_.do_fancy_upsampling = TRUE;
  info_.do_block_smoothing = TRUE;
  info_.quantize_colors = FALSE;
  jpeg_start_decompress(&info_);
  const bool quarter = header_.orientation >= 5;
  if (info_.output_width != (quarter ? header_.height : header_.width) ||
      info_.output_height != (quarter ? header_.width : header_.height) ||
      info_.output_components != 4) {
    std::snprintf(words_, sizeof words_, "its frame is not the size its header gave");
    std::longjmp(error_.jump, 1);
  }
  if (cmyk_) {
    cmyk_row_.reset(new (std::nothrow) uint8_t[size_t{4} * info_.output_width]);
    if (!cmyk_row_) return failure_ = file_->TooLarge();
  }
  *whole = header_.orientation != 1;
  return Status::Ok();
}

Status JpegReader::DecodeWhole(DecodedPicture* picture) {
  if (!picture->Allocate(*file_)) return failure_ = file_->TooLarge();
  for (uint32_t y = 0; y < picture->stored_height(); ++y) {
    Status row = ReadRow(picture->stored_row(y));
    if (!row.ok()) return row;
  }
  return Status::Ok();
}

Status JpegReader::ReadRow(uint8_t* rgba) {
  if (!failure_.ok()) return failure_;
  if (!ReadScanline(cmyk_ ? cmyk_row_.get() : rgba)) return Failure();
  if (cmyk_) FromCmyk(cmyk_row_.get(), rgba);
  return Status::Ok();
}

bool JpegReader::ReadScanline(uint8_t* row) {
  row_ = row;  // a member: nothing of this frame is needed after a longjmp
  if (setjmp(error_.jump)) return false;
  JSAMPROW rows[1] = {row_};
  if (jpeg_read_scanlines(&info_, rows, 1) != 1) {
    std::snprintf(words_, sizeof words_, "it has fewer rows than its header gave");
    return false;
  }
  // After the last row, the rest of the file up to its EOI.
  if (info_.output_scanline == info_.output_height) jpeg_finish_decompress(&info_);
  return true;
}

}  // namespace

Status OpenJpegWithLibjpeg(std::unique_ptr<PictureFile> file,
                           std::unique_ptr<PictureReader>* reader) {
  return RowsOrWhole(std::make_unique<JpegReader>(std::move(file)), reader);
}

std::string LibjpegVersion() {
#if defined(LIBJPEG_TURBO_VERSION)
#define RGB565PACK_WORDS(x) #x
#define RGB565PACK_TEXT(x) RGB565PACK_WORDS(x)
  return "libjpeg-turbo " RGB565PACK_TEXT(LIBJPEG_TURBO_VERSION);
#else
  return "libjpeg " + std::to_string(JPEG_LIB_VERSION);
#endif
}

}  // namespace rgb565pack
