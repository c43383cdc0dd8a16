#include "conversion_run/conversion_run.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "bitmap_input/bmp_layout.h"
#include "bitmap_input/bmp_pixel_reader.h"
#include "conversion_run/series_notes.h"
#include "display_data/display_data_writer.h"
#include "files/working_folder.h"

namespace rgb565pack {
namespace {

// Prints each failure once on the error stream, and remembers that the run failed.
class FaultReport {
 public:
  explicit FaultReport(std::FILE* err) : err_(err) {}

  void Add(const Status& status) {
    if (status.ok()) return;
    failed_ = true;
    for (const std::string& message : printed_) {
      if (message == status.message()) return;  // a file's failure sticks to it
    }
    Print(status);
    printed_.push_back(status.message());
  }
  void Print(const Status& status) const {
    std::fprintf(err_, "rgb565pack: %s\n", status.message().c_str());
  }
  bool failed() const { return failed_; }

 private:
  std::FILE* err_;
  bool failed_ = false;
  std::vector<std::string> printed_;
};

// What BMP_FILE holds that was not converted, and why, for a series that
// ended at `end`; and where the first picture was looked for when there was
// none. Only names are read.
void ReportWhatWasNotConverted(const std::string& folder, unsigned end, std::FILE* err) {
  std::vector<std::string> names;
  if (!ListFolder(InFolder(folder, kPictureFolder), &names).ok()) {
    if (end == 0) {
      std::fprintf(err, "rgb565pack: there is no %s folder\n",
                   InFolder(folder, kPictureFolder).c_str());
    }
    return;
  }
  if (end == 0 && std::find(names.begin(), names.end(), PictureName(0)) == names.end()) {
    std::fprintf(err, "rgb565pack: there is no %s\n", PicturePath(folder, 0).c_str());
  }
  for (const std::string& line : NotesOnUnconverted(names, end)) {
    std::fprintf(err, "rgb565pack: %s\n", line.c_str());
  }
}

}  // namespace

int RunConversion(const std::string& folder, std::FILE* out, std::FILE* err,
                  FileOpener open_picture) {
  FaultReport faults(err);
  DisplayDataWriter writer;
  Status opened = writer.Open(TablePath(folder), PixelDataPath(folder));
  if (opened.code() == Status::Code::kNotFound) {  // only a missing folder stops a file's creation
    opened = Status::Error(opened.code(),
                           opened.message() + "; create the folder first: mkdir " + kDataFolder);
  }
  faults.Add(opened);
  // Once the output files could not be opened, every later failure of theirs
  // is that one again.
  const auto output = [&](const Status& status) {
    if (opened.ok()) faults.Add(status);
  };

  BmpPixelReader picture(BmpPixelReader::kDefaultBlockBytes, open_picture);
  uint64_t offset = 0;  // bytes of BMPDATA.BIN so far: the next picture's offset
  unsigned number = 0;
  for (; number <= kLastPictureNumber; ++number) {
    const std::string path = PicturePath(folder, number);
    if (const Status status = picture.Open(path); !status.ok()) {
      if (number == 0) std::fprintf(out, "There is no BMP file!!!\n");
      // A missing number is the normal end of the series; anything else is said.
      if (status.code() == Status::Code::kIoError) {
        faults.Add(status);
      } else if (status.code() != Status::Code::kNotFound) {
        faults.Print(status);
      }
      break;
    }
    if (offset > UINT32_MAX) {
      faults.Add(Status::Error(Status::Code::kInconsistent,
                               "cannot place " + path + ": its pixels would start at byte " +
                                   std::to_string(offset) +
                                   " of BMPDATA.BIN, past the 4 GiB that TABLE.BIN's 32-bit "
                                   "offset can hold"));
      break;
    }
    const uint16_t xsize = picture.xsize();
    const uint16_t ysize = picture.ysize();
    std::fprintf(out, "%03u.BMP\txsize %-3u,ysize %-3u\n", number, unsigned{xsize},
                 unsigned{ysize});
    if (!picture.layout_differences().empty()) {
      std::fprintf(err, "rgb565pack: warning: %s has %s; %s\n", path.c_str(),
                   picture.layout_differences().c_str(), kLayoutAdvice);
    }
    output(writer.AppendTableEntry(
        {static_cast<uint16_t>(number), xsize, ysize, static_cast<uint32_t>(offset)}));
    Status written = opened, read;
    // Once BMPDATA.BIN has failed there is nothing to put the pixels into.
    for (unsigned row = 0; row < ysize && written.ok(); ++row) {
      const uint8_t* pixels = nullptr;
      Status row_read = picture.NextRow(&pixels);
      if (read.ok()) read = row_read;  // the first failure names the picture
      written = writer.AppendPixels(pixels, xsize);
    }
    faults.Add(read);
    output(written);
    offset += 2 * uint64_t{xsize} * ysize;
  }
  picture.Close();
  ReportWhatWasNotConverted(folder, number, err);
  output(writer.Close());
  faults.Add(FlushStream(out, "standard output"));
  return faults.failed() ? kExitFailed : kExitFinished;
}

}  // namespace rgb565pack
