#include "conversion_run/conversion_run.h"

#include <cstdint>
#include <cstdio>
#include <string>

#include "bitmap_input/bmp_layout.h"
#include "bitmap_input/bmp_pixel_reader.h"
#include "conversion_run/paths.h"
#include "display_data/display_data_writer.h"

namespace rgb565pack {
namespace {

constexpr unsigned kLastPictureNumber = 999;

// Prints each output file's failure once, the first time it is seen.
class FailureReport {
 public:
  void Check(const OutputFile& file, bool* reported) {
    if (!file.failed() || *reported) return;
    std::fprintf(stderr, "rgb565pack: %s\n", file.failure().c_str());
    *reported = true;
  }
  void Check(DisplayDataWriter& writer) {
    Check(writer.table_file(), &table_reported_);
    Check(writer.pixel_data_file(), &pixel_data_reported_);
  }
  bool any() const { return table_reported_ || pixel_data_reported_; }

 private:
  bool table_reported_ = false;
  bool pixel_data_reported_ = false;
};

std::string PicturePath(unsigned number) {
  char path[32];
  std::snprintf(path, sizeof path, kPicturePathFormat, number);
  return path;
}

}  // namespace

int RunConversion() {
  DisplayDataWriter writer;
  FailureReport failures;
  writer.Open(kTablePath, kPixelDataPath);
  failures.Check(writer);

  BmpPixelReader picture;
  uint64_t offset = 0;  // bytes of BMPDATA.BIN so far: the next picture's offset
  bool offset_overflow = false;
  for (unsigned number = 0; number <= kLastPictureNumber; ++number) {
    const std::string path = PicturePath(number);
    if (!picture.Open(path)) {
      if (number == 0) std::printf("There is no BMP file!!!\n");
      break;
    }
    if (offset > UINT32_MAX) {
      std::fprintf(stderr,
                   "rgb565pack: cannot place %s: its pixels would start at byte %s of "
                   "BMPDATA.BIN, past the 4 GiB that TABLE.BIN's 32-bit offset can hold\n",
                   path.c_str(), std::to_string(offset).c_str());
      offset_overflow = true;
      break;
    }
    const uint16_t xsize = picture.xsize();
    const uint16_t ysize = picture.ysize();
    std::printf("%03u.BMP\txsize %-3u,ysize %-3u\n", number, unsigned{xsize}, unsigned{ysize});
    if (!picture.layout_differences().empty()) {
      std::fprintf(stderr, "rgb565pack: warning: %s has %s; %s\n", path.c_str(),
                   picture.layout_differences().c_str(), kLayoutAdvice);
    }
    writer.AppendTableEntry(
        {static_cast<uint16_t>(number), xsize, ysize, static_cast<uint32_t>(offset)});
    // Once BMPDATA.BIN has failed there is nothing to put the pixels into.
    for (unsigned row = 0; row < ysize && !writer.pixel_data_file().failed(); ++row) {
      writer.AppendPixels(picture.NextRow(), xsize);
    }
    offset += 2 * uint64_t{xsize} * ysize;
    picture.Close();
    failures.Check(writer);
  }
  picture.Close();
  writer.Close();
  failures.Check(writer);
  return failures.any() || offset_overflow ? kExitFailed : kExitFinished;
}

}  // namespace rgb565pack
