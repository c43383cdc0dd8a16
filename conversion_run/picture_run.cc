#include "conversion_run/picture_run.h"

#include <algorithm>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "conversion_run/conversion_run.h"
#include "conversion_run/decode_ahead.h"
#include "display_data/file_names.h"
#include "display_data/picture_limits.h"
#include "display_data/picture_names.h"
#include "display_data/source_list.h"
#include "display_data/table_entry.h"
#include "files/folder_lock.h"
#include "files/path.h"
#include "files/printable_name.h"
#include "files/report_stream.h"
#include "picture_input/folder_pictures.h"
#include "picture_input/halo_note.h"
#include "picture_input/natural_order.h"
#include "picture_input/picture_header.h"
#include "picture_input/picture_packer.h"
#include "picture_input/picture_reader.h"

namespace rgb565pack {
namespace {

// Prepared rows that may wait for the writer at once. A picture larger than
// this alone is read row by row as it is written.
constexpr size_t kDecodeBudgetBytes = 8 << 20;

struct Input {
  std::string path;  // as given, or the folder given joined with the name
  std::string name;  // the file's own name, which numbers and names it
  PictureHead head;  // what its first bytes say
};

std::string Plural(size_t count, const char* one, const char* more) {
  return std::to_string(count) + " " + (count == 1 ? one : more);
}

class PictureRun {
 public:
  PictureRun(const PictureRunOptions& options, std::FILE* out, std::FILE* err, FileSystem& files,
             InterruptFlag* interrupt)
      : options_(options), out_(out), err_(err), files_(files), interrupt_(interrupt) {}

  int Run() {
    // Every problem that can be found before writing is named, not the first.
    CollectInputs();
    if (!inputs_.empty() && CheckNames()) ReadHeaders();
    if (interrupted()) {
      Fault(InterruptedBy(interrupt_->signal()));
      return kExitFailed;
    }
    if (failed_) {
      Say("nothing was written");
      return kExitFailed;
    }
    Pack();
    Fault(out_.Finish());
    return failed_ ? kExitFailed : kPicturesWritten;
  }

 private:
  // A fault: each line of the status's message on a line of its own.
  void Fault(const Status& status) {
    if (status.ok()) return;
    failed_ = true;
    const std::string& message = status.message();
    for (size_t start = 0; start <= message.size();) {
      size_t end = message.find('\n', start);
      if (end == std::string::npos) end = message.size();
      Say(message.substr(start, end - start));
      start = end + 1;
    }
  }
  // A failure to write the new files: a full disk says how much room they need.
  void WriteFault(const PicturePacker& packer, const Status& status) {
    Fault(IsDiskFull(status) ? status.WithMessage(status.message() + "; " +
                                                  packer.writer().RoomAdvice(needed_bytes_))
                             : status);
  }
  void Say(const std::string& line) const { std::fprintf(err_, "rgb565pack: %s\n", line.c_str()); }
  void Note(const std::string& line) const { Say("note: " + line); }
  bool interrupted() const { return interrupt_ != nullptr && interrupt_->raised(); }
  // One thread a processor.
  static unsigned Threads() {
    const unsigned threads = std::thread::hardware_concurrency();
    return threads != 0 ? threads : 1;
  }

  // The pictures named on the command line, and those in the folders named.
  void CollectInputs() {
    for (const std::string& argument : options_.inputs) {
      FileFacts facts;  // a link is what it leads to
      if (Status looked = files_.LookThrough(argument, &facts); !looked.ok()) {
        Fault(looked);
        continue;
      }
      if (facts.kind == FileFacts::Kind::kMissing) {
        Fault(Status::NotFound("cannot open " + PrintableName(argument) +
                               ": No such file or directory"));
        continue;
      }
      if (facts.kind != FileFacts::Kind::kFolder) {
        inputs_.push_back({argument, NameOf(argument), {}});
        continue;
      }
      std::vector<std::string> listing;
      if (Status listed = files_.ListFolder(argument, &listing); !listed.ok()) {
        Fault(listed);
        continue;
      }
      const FolderPictures sorted = SortFolder(std::move(listing));
      for (const std::string& name : sorted.pictures) {
        inputs_.push_back({JoinPath(argument, name), name, {}});
      }
      if (!sorted.left_out.empty()) Note(LeftOutNote(argument, sorted.left_out));
    }
    if (inputs_.empty() && !failed_) {
      Fault(
          Status::NotFound("no pictures to pack: name picture files (PNG, JPEG, GIF, WebP, "
                           "BMP) or folders that hold them"));
    }
  }

  // The order, and what the names give: each once, at most 1000, constants.
  // False when there are too many pictures to look at further.
  bool CheckNames() {
    std::stable_sort(inputs_.begin(), inputs_.end(),
                     [](const Input& a, const Input& b) { return NaturalLess(a.name, b.name); });
    bool twice = false;
    for (size_t i = 1; i < inputs_.size(); ++i) {
      if (inputs_[i].name == inputs_[i - 1].name) {
        twice = true;
        Fault(Status::Inconsistent(
            PrintableName(inputs_[i - 1].path) + " and " + PrintableName(inputs_[i].path) +
            " have the same name: each picture's name must be its own, for names.txt and "
            "pictures.h"));
      }
    }
    if (inputs_.size() > kMostPictures) {
      Fault(CheckPictureCount(inputs_.size(), PrintableName(inputs_[kMostPictures].path)));
      return false;
    }
    std::vector<std::string> constants;
    if (!twice) Fault(PictureConstants(Names(), &constants));  // one name twice clashes anyway
    return true;
  }

  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const Input& input : inputs_) names.push_back(input.name);
    return names;
  }

  // Every picture's header, read from its first bytes and nothing decoded:
  // its format, its size, what decoding it takes and its place in the pair.
  // The headers are read on every core, and judged in order.
  void ReadHeaders() {
    std::vector<Status> opened(inputs_.size());
    std::atomic<size_t> next{0};
    const auto read = [&] {
      for (size_t i; (i = next++) < inputs_.size() && !interrupted();) {
        opened[i] = ReadPictureHead(files_, inputs_[i].path, &inputs_[i].head);
      }
    };
    {
      std::vector<std::jthread> readers(Threads() - 1);
      for (std::jthread& reader : readers) reader = std::jthread(read);
      read();
    }
    uint64_t offset = 0;
    bool warned = false;
    for (size_t i = 0; i < inputs_.size() && !interrupted(); ++i) {
      const Input& input = inputs_[i];
      if (!opened[i].ok()) {
        Fault(opened[i]);
        continue;
      }
      const uint32_t width = input.head.header.width, height = input.head.header.height;
      if (const Status sides = CheckSides(PrintableName(input.path), width, height); !sides.ok()) {
        Fault(sides);
        continue;
      }
      if (const Status whole =
              CheckWholeDecode(PrintableName(input.path), width, height, input.head.whole);
          !whole.ok()) {
        Fault(whole);
        continue;
      }
      if (const Status placed = CheckStart(PrintableName(input.path), offset); !placed.ok()) {
        Fault(placed);
        continue;
      }
      const uint64_t end = offset + 2 * uint64_t{width} * height;
      if (!warned && end > kMost32BitBytes) {
        Say(PastFourGibibytesWarning(PrintableName(input.path)));
        warned = true;
      }
      offset = end;
    }
    needed_bytes_ = offset + kTableEntryBytes * inputs_.size();
  }

  void NotesOn(const Input& input) const {
    if (!input.head.colour_note.empty()) {
      Note(PrintableName(input.path) + " carries " + input.head.colour_note +
           ": its stored pixels are used as they are");
    }
    const uint32_t width = input.head.header.width, height = input.head.header.height;
    if (width == 0 || height == 0) Note(EmptyPictureNote(PrintableName(input.path), width, height));
    if (options_.panel_width != 0 &&
        (width > options_.panel_width || height > options_.panel_height)) {
      Note(PrintableName(input.path) + " is " + std::to_string(width) + " x " +
           std::to_string(height) + ", larger than the " + std::to_string(options_.panel_width) +
           " x " + std::to_string(options_.panel_height) + " panel");
    }
  }

  void Pack() {
    PicturePacker packer(files_);
    if (!BeginPacking(packer)) return;
    WritePictures(packer);
    if (interrupted()) {
      packer.Abandon();
      Fault(InterruptedBy(interrupt_->signal()));
      SayKept();
      return;
    }
    FinishPacking(packer);
  }

  // Makes the output folder when it is missing and opens the new files.
  bool BeginPacking(PicturePacker& packer) {
    const std::string& folder = options_.output_folder;
    if (Status made = files_.MakeFolder(folder); !made.ok()) {
      Fault(made);
      return false;
    }
    packer.SetByteOrder(options_.byte_order);
    packer.SetCSource(options_.c_source);
    packer.AlsoWrite(kSourcesName, SourcesText(SourceRecords()));
    const Status begun = packer.Begin(folder, Names(), options_.prep, [this](const LockWait& wait) {
      if (wait.first) Say("waiting for another rgb565pack writing " + PrintableName(wait.folder));
      if (!wait.holders.empty()) Say(wait.holders);
      return interrupt_ != nullptr ? interrupt_->Check() : Status::Ok();
    });
    for (const std::string& note : packer.writer().notes()) Note(note);
    Fault(begun);
    if (begun.IsInterrupted()) SayKept();
    return begun.ok();
  }

  // Decodes the pictures, on every core, and writes them in order, each with
  // its line. Once a picture has failed, the rest are only decoded, to name
  // every picture that cannot be used.
  void WritePictures(PicturePacker& packer) {
    std::vector<DecodeAhead::Picture> pictures;
    for (const Input& input : inputs_) {
      pictures.push_back(
          {input.path, input.head.header.width, input.head.header.height, input.head});
    }
    DecodeAhead ahead(files_, pictures, packer, Threads(), kDecodeBudgetBytes, interrupt_);
    for (size_t i = 0; i < inputs_.size() && !interrupted(); ++i) {
      DecodeAhead::Ready ready = ahead.Next();
      const Input& input = inputs_[i];
      PicturePacker::Slot slot;
      if (!failed_) {
        WriteFault(packer,
                   packer.BeginPicture(input.head.header.width, input.head.header.height, &slot));
      }
      if (ready.streamed) {  // read row by row as it is written
        ahead.Stream(i, &ready, [&](const PreparedRows& row) {
          if (!failed_) WriteFault(packer, packer.AddRows(slot, row));
          return Status::Ok();
        });
      } else if (ready.status.ok() && !failed_) {
        WriteFault(packer, packer.AddRows(slot, ready.rows));
        ahead.GiveBack(std::move(ready.rows));
      }
      if (ready.status.IsInterrupted()) break;
      Fault(ready.status);
      if (failed_) continue;
      NotesOn(input);
      if (!options_.quiet) {
        out_.Print("%03u %s: %u x %u\n", static_cast<unsigned>(i),
                   PrintableName(input.name).c_str(), input.head.header.width,
                   input.head.header.height);
      }
    }
  }

  // Replaces the files, and says what the pictures had: the halo of soft
  // edges where the background may be a key, and the summary.
  void FinishPacking(PicturePacker& packer) {
    if (!failed_) {
      // At the commit point an interrupt that came before calls it off; one
      // that comes after it is held, and the run finishes with the new files.
      Fault(packer.Finish(
          [this] { return interrupt_ != nullptr ? interrupt_->Disarm() : Status::Ok(); }));
    }
    if (failed_) {
      packer.Abandon();
      if (!packer.writer().left_mixed()) SayKept();
      return;
    }
    if (const std::string halo = HaloNote(packer.soft_pictures(), packer.options());
        !halo.empty()) {
      Note(halo + "; --hard-edges keeps every pixel its own colour or exactly the background");
    }
    if (!options_.quiet) {
      out_.Print("%s, %s bytes of pixels, in %s\n",
                 Plural(packer.pictures(), "picture", "pictures").c_str(),
                 std::to_string(packer.pixel_bytes()).c_str(),
                 PrintableName(options_.output_folder).c_str());
    }
  }

  // Each picture's source, by the way from the output folder to it, with
  // what its file was when its head was read.
  std::vector<SourceRecord> SourceRecords() const {
    std::string current;
    (void)files_.CurrentFolder(&current);
    const std::string from = PlainAbsolutePath(current, options_.output_folder);
    std::vector<SourceRecord> records;
    for (const Input& input : inputs_) {
      records.push_back({RelativeWay(from, PlainAbsolutePath(current, input.path)),
                         input.head.length, input.head.changed});
    }
    return records;
  }

  void SayKept() const {
    Say("the files in " + PrintableName(options_.output_folder) + " were left as they were");
  }

  const PictureRunOptions& options_;
  ReportStream out_;
  std::FILE* err_;
  FileSystem& files_;
  InterruptFlag* interrupt_;
  std::vector<Input> inputs_;
  uint64_t needed_bytes_ = 0;  // the new TABLE.BIN and BMPDATA.BIN together
  bool failed_ = false;
};

}  // namespace

int RunPictures(const PictureRunOptions& options, std::FILE* out, std::FILE* err, FileSystem& files,
                InterruptFlag* interrupt) {
  try {
    return PictureRun(options, out, err, files, interrupt).Run();
  } catch (const std::bad_alloc&) {
    std::fprintf(err, "rgb565pack: out of memory\n");  // the new files are gone with the run
    return kExitFailed;
  }
}

}  // namespace rgb565pack
