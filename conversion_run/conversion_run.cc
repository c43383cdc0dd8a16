#include "conversion_run/conversion_run.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "bitmap_input/bmp_layout.h"
#include "bitmap_input/bmp_pixel_reader.h"
#include "conversion_run/series_notes.h"
#include "display_data/display_data_writer.h"
#include "display_data/picture_limits.h"
#include "display_data/source_list.h"
#include "files/folder_lock.h"
#include "files/printable_name.h"
#include "files/report_stream.h"
#include "program/working_folder.h"

namespace rgb565pack {
namespace {

// The lines on the error stream, and whether the run has failed.
class Messages {
 public:
  explicit Messages(std::FILE* err) : err_(err) {}

  void Fault(const Status& status) {
    if (status.ok()) return;
    failed_ = true;
    Say(status.message());
  }
  void Say(const std::string& line) const { std::fprintf(err_, "rgb565pack: %s\n", line.c_str()); }
  bool failed() const { return failed_; }

 private:
  std::FILE* err_;
  bool failed_ = false;
};

// What BMP_FILE holds that was not converted, and why, for a series that
// ended at `end`; and where the first picture was looked for when there was
// none. Only names are read.
void ReportWhatWasNotConverted(FileSystem& files, const std::string& folder, unsigned end,
                               Messages& messages) {
  std::vector<std::string> names;
  const std::string picture_folder = InFolder(folder, kPictureFolder);
  if (Status listed = files.ListFolder(picture_folder, &names); !listed.ok()) {
    if (listed.IsIoError()) {
      messages.Fault(listed);
    } else {
      messages.Say(listed.message());
    }
    return;
  }
  if (end == 0 && std::find(names.begin(), names.end(), PictureName(0)) == names.end()) {
    messages.Say("there is no " + PrintableName(PicturePath(folder, 0)));
  }
  for (const std::string& line : NotesOnUnconverted(names, end)) messages.Say(line);
}

// Whether BMP_FILE is a folder; when it is not, says so, with the advice.
bool HasPictureFolder(FileSystem& files, const std::string& folder, ReportStream& out,
                      Messages& messages) {
  const std::string picture_folder = InFolder(folder, kPictureFolder);
  FileFacts facts;
  // A link to a folder is as good as the folder.
  if (Status looked = files.LookThrough(picture_folder, &facts); !looked.ok()) {
    messages.Fault(looked);
    return false;
  }
  if (facts.kind == FileFacts::Kind::kFolder) return true;
  out.Print("There is no BMP file!!!\n");
  const std::string what =
      facts.kind == FileFacts::Kind::kMissing
          ? "there is no " + PrintableName(picture_folder) + " folder"
          : PrintableName(picture_folder) + " is " + facts.kind_name + ", not a folder";
  messages.Fault(Status::NotFound(what + ": run rgb565pack in the folder that holds " +
                                  kPictureFolder + " and " + kDataFolder +
                                  "; nothing was changed"));
  return false;
}

class ConversionRun {
 public:
  ConversionRun(const std::string& folder, std::FILE* out, std::FILE* err, FileSystem& files,
                InterruptFlag* interrupt)
      : folder_(folder),
        out_(out),
        files_(files),
        interrupt_(interrupt),
        messages_(err),
        writer_(files),
        picture_(BmpPixelReader::kDefaultBlockBytes, files) {}

  int Run() {
    if (!HasPictureFolder(files_, folder_, out_, messages_)) return kExitFailed;
    OpenOutputs();
    unsigned number = 0;
    while (number <= kLastPictureNumber && ConvertPicture(number)) ++number;
    picture_.Close();
    if (!interrupted()) ReportWhatWasNotConverted(files_, folder_, number, messages_);
    if (interrupted()) {
      // The report is not flushed: a pipe that nobody reads would hold the
      // interrupted run for ever.
      writer_.Abandon();
      messages_.Fault(InterruptedBy(interrupt_->signal()));
      if (outputs_open_ || stopped_waiting_) SayPairKept();
      return kExitFailed;
    }
    if (outputs_open_ && !messages_.failed()) {
      // At the commit point an interrupt that came before calls it off; one
      // that comes after it is held, and the run finishes with the new pair.
      messages_.Fault(writer_.Commit(
          [this] { return interrupt_ != nullptr ? interrupt_->Disarm() : Status::Ok(); }));
    }
    if (outputs_open_ && messages_.failed()) {
      writer_.Abandon();
      if (!writer_.left_mixed()) SayPairKept();
    }
    // The report is the tool's output too: a failure to write it is a fault,
    // but the pair is right, so it stays replaced.
    messages_.Fault(out_.Finish());
    return messages_.failed() ? kExitFailed : kExitFinished;
  }

  void OutOfMemory() {
    writer_.Abandon();
    messages_.Fault(Status::IoError("out of memory"));
    if (outputs_open_) SayPairKept();
  }

 private:
  bool interrupted() const { return interrupt_ != nullptr && interrupt_->raised(); }

  void OpenOutputs() {
    // A sources.txt of rgb565pack's beside the pair names an earlier pair's
    // sources: the same commit replaces it by one that names none.
    std::vector<DisplayDataWriter::TextFile> text_files;
    const std::string sources = InFolder(folder_, kDataFolder, kSourcesName);
    if (IsSourcesFile(files_, sources)) text_files.push_back({sources, SourcesText({})});
    Status opened = writer_.Open(
        TablePath(folder_), PixelDataPath(folder_), text_files, [this](const LockWait& wait) {
          if (wait.first) {
            messages_.Say("waiting for another rgb565pack writing " + PrintableName(wait.folder));
          }
          if (!wait.holders.empty()) messages_.Say(wait.holders);
          return interrupt_ != nullptr ? interrupt_->Check() : Status::Ok();
        });
    for (const std::string& note : writer_.notes()) messages_.Say("note: " + note);
    if (opened.IsInterrupted()) {
      stopped_waiting_ = true;  // Run says so, as of any interrupt
      return;
    }
    FileFacts data_folder;
    if (opened.IsNotFound() && files_.Look(InFolder(folder_, kDataFolder), &data_folder).ok() &&
        data_folder.kind == FileFacts::Kind::kMissing) {
      opened =
          opened.WithMessage(opened.message() + "; create the folder first: mkdir " + kDataFolder);
    }
    messages_.Fault(opened);
    outputs_open_ = opened.ok();
  }

  void SayPairKept() const {
    messages_.Say(PrintableName(TablePath(folder_)) + " and " + kPixelDataName +
                  " were left as they were");
  }

  // Once an output has failed, its later failures are that one again.
  void Output(const Status& status) {
    if (outputs_open_ && !output_failed_ && !status.ok()) {
      output_failed_ = true;
      messages_.Fault(IsDiskFull(status)
                          ? status.WithMessage(status.message() + "; " + writer_.RoomAdvice(0))
                          : status);
    }
  }

  // Converts picture `number`; false when the series has ended there.
  bool ConvertPicture(unsigned number) {
    if (interrupted()) return false;
    const std::string path = PicturePath(folder_, number);
    if (const Status status = picture_.Open(path); !status.ok()) {
      if (status.IsIoError()) {  // the machine failed, not the picture
        messages_.Fault(status);
        return false;
      }
      if (number == 0) out_.Print("There is no BMP file!!!\n");
      // A missing number is the normal end of the series; anything else is said.
      if (!status.IsNotFound()) messages_.Say(status.message());
      return false;
    }
    if (const Status placed = CheckStart(PrintableName(path), offset_); !placed.ok()) {
      messages_.Fault(placed);
      return false;
    }
    const uint16_t xsize = picture_.xsize();
    const uint16_t ysize = picture_.ysize();
    out_.Print("%03u.BMP\txsize %-3u,ysize %-3u\n", number, unsigned{xsize}, unsigned{ysize});
    if (!picture_.layout_differences().empty()) {
      messages_.Say("warning: " + PrintableName(path) + " has " + picture_.layout_differences() +
                    "; " + kLayoutAdvice);
    }
    if (xsize == 0 || ysize == 0)
      messages_.Say("note: " + EmptyPictureNote(PrintableName(path), xsize, ysize));
    const TableEntry entry = {static_cast<uint16_t>(number), xsize, ysize,
                              static_cast<uint32_t>(offset_)};
    Output(writer_.AppendTableEntry(entry));
    Status read;
    // Once BMPDATA.BIN has failed there is nothing to put the pixels into.
    for (unsigned row = 0; row < ysize && !output_failed_; ++row) {
      if (interrupted()) return false;
      const uint8_t* pixels = nullptr;
      Status row_read = picture_.NextRow(&pixels);
      if (read.ok()) read = row_read;  // the first failure names the picture
      Output(writer_.AppendPixels(pixels, xsize));
    }
    messages_.Fault(read);
    const uint64_t end = offset_ + PixelDataBytes(entry);
    if (offset_ <= kMost32BitBytes && end > kMost32BitBytes) {
      messages_.Say(PastFourGibibytesWarning(PrintableName(path)));
    }
    offset_ = end;
    return true;
  }

  const std::string folder_;
  ReportStream out_;
  FileSystem& files_;
  InterruptFlag* interrupt_;
  Messages messages_;
  DisplayDataWriter writer_;
  BmpPixelReader picture_;
  bool outputs_open_ = false;
  bool stopped_waiting_ = false;  // interrupted while another run held the folder
  bool output_failed_ = false;
  uint64_t offset_ = 0;  // bytes of BMPDATA.BIN so far: the next picture's offset
};

}  // namespace

int RunConversion(const std::string& folder, std::FILE* out, std::FILE* err, FileSystem& files,
                  InterruptFlag* interrupt) {
  std::unique_ptr<ConversionRun> run;
  try {
    run = std::make_unique<ConversionRun>(folder, out, err, files, interrupt);
    return run->Run();
  } catch (const std::bad_alloc&) {
    // The old pair stays: the run's new files are removed here.
    if (run) {
      run->OutOfMemory();
    } else {
      std::fprintf(err, "rgb565pack: out of memory\n");
    }
    return kExitFailed;
  }
}

}  // namespace rgb565pack
