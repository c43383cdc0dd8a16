#include "conversion_run/picture_run.h"

#include <algorithm>
#include <atomic>
#include <bitset>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#if defined(__linux__)
#include <sched.h>
#elif defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#endif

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
// The most threads that decode at once: each holds a picture's memory
// (about 5 MiB for a WebP of 800 x 480), and four keep a run's peak under
// 32 MiB on any machine.
constexpr unsigned kMostDecodeThreads = 4;

struct Input {
  std::string path;  // as given, or the folder given joined with the name
  std::string name;  // the file's own name, which numbers and names it
  PictureHead head;  // what its first bytes say
  // Which file it is, to pack a file given twice once: the system's device
  // and inode where it tells them (both 0 until looked at, or where unknown).
  bool looked = false;
  uint64_t device = 0, inode = 0;
  // What its header or its place in the pair rules out.
  Status refused = Status::Ok();
};

// A path as a key for the file it names, where the system gives no inode:
// the host's separators as one, no "." or empty parts; on Windows, in one
// case. "./c6//photo.png" and "c6/photo.png" are one file.
std::string PathKey(const std::string& path) {
  std::string key;
  size_t at = 0;
  if (IsAbsolutePath(path)) key = std::string(1, '/');
  while (at < path.size()) {
    size_t end = at;
    while (end < path.size() && !IsPathSeparator(path[end])) ++end;
    const std::string part = path.substr(at, end - at);
    if (!part.empty() && part != ".") key += (key.empty() || key.back() == '/' ? "" : "/") + part;
    at = end + 1;
  }
  if (!kNamesMatchCase) {
    for (char& c : key) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
  }
  return key;
}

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
    const bool heads = !inputs_.empty() && CheckNames();
    if (heads) ReadHeaders();
    if (!interrupted() && failed_ && heads) {
      // Nothing will be written: the pictures are only decoded, so that those
      // that fail to are named in order beside those refused already.
      PicturePacker unbegun(files_);
      DecodePictures(unbegun);
    }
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
  // One thread a processor that the run may use: those of its affinity
  // (`taskset`, a container's CPU set), not the machine's.
  static unsigned Processors() {
#if defined(__linux__)
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) {
      return static_cast<unsigned>(CPU_COUNT(&set));
    }
#elif defined(_WIN32)
    DWORD_PTR process = 0, system = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0) {
      return static_cast<unsigned>(std::bitset<8 * sizeof process>(process).count());
    }
#endif
    const unsigned threads = std::thread::hardware_concurrency();
    return threads != 0 ? threads : 1;
  }
  static unsigned Threads() { return std::min(Processors(), kMostDecodeThreads); }

  // Which file `path` is, from its facts: its device and inode, or where the
  // system gives none, its path as a key.
  static std::string IdentityKey(const std::string& path, const FileFacts& facts) {
    if (facts.inode == 0) return "path " + PathKey(path);
    return "file " + std::to_string(facts.device) + " " + std::to_string(facts.inode);
  }
  std::string IdentityKey(Input& input) {
    if (!input.looked) {
      FileFacts facts;
      if (files_.LookThrough(input.path, &facts).ok()) {
        input.device = facts.device;
        input.inode = facts.inode;
      }
      input.looked = true;
    }
    FileFacts facts;
    facts.device = input.device;
    facts.inode = input.inode;
    return IdentityKey(input.path, facts);
  }

  void GivenTwice(const std::string& path) {
    if (std::find(given_twice_.begin(), given_twice_.end(), path) == given_twice_.end()) {
      given_twice_.push_back(path);
    }
  }

  // The pictures named on the command line, and those in the folders named.
  void CollectInputs() {
    std::map<std::string, std::string> folders;  // those listed: identity -> path given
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
        inputs_.push_back({argument, NameOf(argument), {}, true, facts.device, facts.inode});
        continue;
      }
      const auto [folder, first] = folders.emplace(IdentityKey(argument, facts), argument);
      if (!first) {  // a folder given again: its files are in already
        GivenTwice(folder->second);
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
      for (const std::string& note : FolderNotes(argument, sorted)) Note(note);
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
    // A file given more than once (directly, through its folder, through a
    // link of its name) is packed once; two files of one name are an error.
    bool twice = false;
    std::vector<Input> kept;
    for (size_t start = 0, end = 0; start < inputs_.size(); start = end) {
      for (end = start + 1; end < inputs_.size() && inputs_[end].name == inputs_[start].name;) {
        ++end;
      }
      const size_t first_kept = kept.size();
      for (size_t i = start; i < end; ++i) {
        // Only files of one name are compared: a name that is alone (nearly
        // every one) costs no look at its file.
        size_t same = first_kept;
        if (same < kept.size()) {
          const std::string key = IdentityKey(inputs_[i]);
          while (same < kept.size() && IdentityKey(kept[same]) != key) ++same;
        }
        if (same < kept.size()) {
          GivenTwice(kept[same].path);
          continue;
        }
        if (kept.size() > first_kept) {
          twice = true;
          Fault(Status::Inconsistent(
              PrintableName(kept.back().path) + " and " + PrintableName(inputs_[i].path) +
              " have the same name: each picture's name must be its own, for names.txt and "
              "pictures.h"));
        }
        kept.push_back(std::move(inputs_[i]));
      }
    }
    inputs_ = std::move(kept);
    if (given_twice_.size() == 1) {
      Note(PrintableName(given_twice_[0]) + " was given more than once: packed once");
    } else if (!given_twice_.empty()) {
      Note("these were given more than once, each packed once: " + SomeNames(given_twice_));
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
  // The headers are read on every core, and judged in order; what they rule
  // out is said in order with what fails to decode (DecodePictures).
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
      Input& input = inputs_[i];
      const uint32_t width = input.head.header.width, height = input.head.header.height;
      if (!opened[i].ok()) {
        input.refused = opened[i];
      } else if (const Status sides = CheckSides(PrintableName(input.path), width, height);
                 !sides.ok()) {
        input.refused = sides;
      } else if (const Status whole =
                     CheckWholeDecode(PrintableName(input.path), width, height, input.head.whole);
                 !whole.ok()) {
        input.refused = whole;
      } else {
        input.refused = CheckStart(PrintableName(input.path), offset);
      }
      if (!input.refused.ok()) {
        failed_ = true;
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
    DecodePictures(packer);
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
    if (Status made = MakeFolders(files_, folder); !made.ok()) {
      Fault(made);
      return false;
    }
    packer.SetByteOrder(options_.byte_order);
    packer.SetCSource(options_.c_source);
    packer.AlsoWrite(kSourcesName, SourcesText(SourceRecords()));
    // A C source takes BMPDATA.BIN's bytes in order: written so, then.
    if (options_.c_source.empty()) packer.WriteAtOffsets();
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

  // Whether the pictures too large to wait can be written at their places,
  // by the workers that decode them: there are some, and BMPDATA.BIN could
  // be made its whole length first, so that every such write lands inside
  // the file (fusefat refuses one that starts past the end). On ext4 and
  // tmpfs that leaves a hole; FAT and exFAT drivers write the zeros there
  // and then, as they would for the gaps anyway; NTFS allocates, and
  // zero-fills up to each write past its valid data length, as it would
  // anyway. Those zeros go to the cache, far cheaper than one core decoding
  // alone; marking the file sparse instead would leave it so for good (see
  // CONTRIBUTING, Writing at offsets on FAT, exFAT and NTFS). Where the file
  // system refuses to lengthen a file, everything is written in order, as
  // for a C source, the large pictures decoded here as they are written:
  // that is also the cheaper way on fusefat, bound by its writes. A real
  // failure (a full disk) ends the run.
  bool PlaceLargePictures(PicturePacker& packer,
                          const std::vector<DecodeAhead::Picture>& pictures) {
    const bool large = std::any_of(pictures.begin(), pictures.end(), [](const auto& picture) {
      return DecodeAhead::TooLargeToWait(picture.width, picture.height, kDecodeBudgetBytes);
    });
    if (!large) return false;
    bool placed = false;
    WriteFault(packer, packer.LengthenForOffsets(&placed));
    return placed;
  }

  // Decodes the pictures, on every core, each with its line in order, and
  // writes them while nothing has failed (`packer` is begun then). A picture
  // small enough to wait is written in order from here; a larger one by the
  // worker that decodes it, at its own place (every place is known from the
  // headers), so that no picture waits for the one before it and every core
  // decodes whatever the pictures' size. Once a picture has failed, the rest
  // are only decoded, and each that fails is named in its turn, with those
  // that their headers ruled out: every picture that cannot be used is named
  // in one run. A write that fails ends the run at once.
  void DecodePictures(PicturePacker& packer) {
    const bool begun = !failed_;  // else nothing is written: `packer` was never begun
    std::vector<DecodeAhead::Picture> pictures;  // those not ruled out already
    std::vector<PicturePacker::Slot> slots;      // theirs, in the same order
    for (const Input& input : inputs_) {
      if (!input.refused.ok()) continue;
      pictures.push_back(
          {input.path, input.head.header.width, input.head.header.height, input.head});
      slots.emplace_back();
      if (begun && !failed_) {
        WriteFault(packer, packer.BeginPicture(input.head.header.width, input.head.header.height,
                                               &slots.back()));
      }
    }
    if (begun && failed_) return;
    const bool placed = begun && options_.c_source.empty() && PlaceLargePictures(packer, pictures);
    if (begun && failed_) return;
    std::atomic<bool> writing{begun};  // until a picture fails
    std::mutex write_mutex;
    Status write_failed;  // the first write at a picture's place that failed, on a worker
    DecodeAhead::RowWriter at_offsets = nullptr;
    if (placed) {
      at_offsets = [&](size_t index, const PreparedRows& rows, std::vector<uint8_t>* scratch) {
        if (!writing) return Status::Ok();
        Status wrote = packer.AddRowsAt(slots[index], rows, scratch);
        if (!wrote.ok()) {
          const std::lock_guard<std::mutex> hold(write_mutex);
          if (write_failed.ok()) write_failed = wrote;
        }
        return wrote;
      };
    }
    DecodeAhead ahead(files_, std::move(pictures), packer, Threads(), kDecodeBudgetBytes,
                      interrupt_, at_offsets);
    for (size_t i = 0, decoded = 0; i < inputs_.size() && !interrupted(); ++i) {
      const Input& input = inputs_[i];
      if (!input.refused.ok()) {
        Fault(input.refused);
        continue;
      }
      DecodeAhead::Ready ready = ahead.Next();
      const size_t index = decoded++;
      const PicturePacker::Slot slot = slots[index];
      Status written;       // the first write that failed
      if (ready.written) {  // by its worker, at its place
        if (writing) written = packer.SkipPicture(slot);
      } else if (ready.streamed) {  // read row by row as it is written, in order
        ahead.Stream(index, &ready, [&](const PreparedRows& rows) {
          if (writing && written.ok()) written = packer.AddRows(slot, rows);
          return written;  // a failed write stops the decoding
        });
      } else if (ready.status.ok()) {
        if (writing) written = packer.AddRows(slot, ready.rows);
        ahead.GiveBack(std::move(ready.rows));
      }
      if (written.ok()) {
        const std::lock_guard<std::mutex> hold(write_mutex);
        written = write_failed;
      }
      if (!written.ok()) {
        WriteFault(packer, written);
        return;
      }
      if (ready.status.IsInterrupted()) return;
      Fault(ready.status);
      if (failed_) writing = false;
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
  std::vector<std::string> given_twice_;  // files and folders given more than once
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
