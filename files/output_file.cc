#include "files/output_file.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <random>
#include <utility>

#include "files/path.h"
#include "files/printable_name.h"

namespace rgb565pack {
namespace {

constexpr char kRandomCharacters[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr size_t kRandomLength = 6;
constexpr char kMark[] = ".rgb565pack-";  // before the random part
constexpr int kMostLinks = 40;            // as the system's own limit on links in a path

// Permission bits that a file system without them refuses to set (FAT,
// exFAT, some FUSE mounts): a note, not a failure.
bool NoPermissionBitsHere(int error) { return IsNotSupported(error) || error == EPERM; }

// Removes the file at `path` when it is a regular file of this user's that
// no program has open; anything else there is left alone, and so is what
// cannot be looked at.
void RemoveIfDead(FileSystem& files, const std::string& path) {
  FileFacts facts;
  bool in_use = true;
  if (files.Look(path, &facts).ok() && facts.kind == FileFacts::Kind::kRegular &&
      facts.owned_by_me && files.InUse(path, &in_use).ok() && !in_use) {
    (void)files.Remove(path);
  }
}

Status TooManyLinks(const std::string& path) {
  return Status::CannotOpen("cannot open " + PrintableName(path) + ": too many links");
}

// Moves `path` on to what the link there points to. A relative link is read
// from the link's own folder.
Status NextOnTheWay(FileSystem& files, std::string* path) {
  std::string link;
  if (Status read = files.ReadLink(*path, &link); !read.ok()) return read;
  *path = IsAbsolutePath(link) ? link : JoinPath(FolderOf(*path), link);
  return Status::Ok();
}

// Whether the link at `path`, with facts `link`, may be followed to write
// where it leads: in a folder that only its owner may write, any link is; in
// one that others may write, only the running user's and the folder owner's.
Status MayFollow(FileSystem& files, const std::string& path, const FileFacts& link) {
  if (link.owned_by_me) return Status::Ok();
  FileFacts folder;
  if (Status looked = files.LookThrough(FolderOf(path), &folder); !looked.ok()) return looked;
  if (!folder.writable_by_others ||
      (folder.owner != FileFacts::kUnknownOwner && link.owner == folder.owner)) {
    return Status::Ok();
  }
  return Status::CannotOpen(
      PrintableName(path) +
      " is a link owned by another user, in a folder that others may write: it is not followed, "
      "as links there are only when they are yours or the folder owner's; remove the link, or "
      "make it yourself");
}

// The links that lead to `folder`, at its last part, each as MayFollow allows.
Status FollowableFolder(FileSystem& files, std::string folder) {
  for (int links = 0;; ++links) {
    FileFacts facts;
    if (Status looked = files.Look(folder, &facts); !looked.ok()) return looked;
    if (facts.kind != FileFacts::Kind::kLink) return Status::Ok();
    if (links == kMostLinks) return TooManyLinks(folder);
    if (Status may = MayFollow(files, folder, facts); !may.ok()) return may;
    if (Status next = NextOnTheWay(files, &folder); !next.ok()) return next;
  }
}

}  // namespace

Status FinalTarget(FileSystem& files, std::string path, std::string* target, FileFacts* facts,
                   LinkTrust trust) {
  for (int links = 0;; ++links) {
    if (trust == LinkTrust::kOwnersOnly) {
      if (Status folder = FollowableFolder(files, FolderOf(path)); !folder.ok()) return folder;
    }
    if (Status looked = files.Look(path, facts); !looked.ok()) return looked;
    if (facts->kind != FileFacts::Kind::kLink) break;
    if (links == kMostLinks) return TooManyLinks(path);
    if (trust == LinkTrust::kOwnersOnly) {
      if (Status may = MayFollow(files, path, *facts); !may.ok()) return may;
    }
    if (Status next = NextOnTheWay(files, &path); !next.ok()) return next;
  }
  *target = path;
  return Status::Ok();
}

std::string TemporaryNameFor(const std::string& name, std::mt19937_64& random) {
  std::uniform_int_distribution<size_t> pick(0, sizeof kRandomCharacters - 2);
  std::string temporary = "." + name + kMark;
  for (size_t i = 0; i < kRandomLength; ++i) temporary += kRandomCharacters[pick(random)];
  return temporary;
}

bool IsTemporaryName(const std::string& candidate, const std::string& name) {
  const size_t tail = sizeof kMark - 1 + kRandomLength;  // ".rgb565pack-XXXXXX"
  if (candidate.size() < 2 + tail || candidate[0] != '.' ||
      candidate.compare(candidate.size() - tail, sizeof kMark - 1, kMark) != 0) {
    return false;
  }
  const bool random_tail =
      std::all_of(candidate.end() - kRandomLength, candidate.end(),
                  [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
  const std::string stem = candidate.substr(1, candidate.size() - 1 - tail);
  return random_tail && (name.empty() ? !stem.empty() : stem == name);
}

void RemoveStaleTemporaries(FileSystem& files, const std::string& folder,
                            const std::vector<std::string>& names) {
  std::vector<std::string> listing;
  // A folder that cannot be listed cannot be written in either: creating the
  // new file names the reason.
  if (!files.ListFolder(folder, &listing).ok()) return;
  for (const std::string& candidate : listing) {
    const bool ours = names.empty() ? IsTemporaryName(candidate)
                                    : std::any_of(names.begin(), names.end(), [&](auto& name) {
                                        return IsTemporaryName(candidate, name);
                                      });
    if (ours) RemoveIfDead(files, JoinPath(folder, candidate));
  }
}

OutputFile::OutputFile(size_t buffer_bytes, FileSystem& files)
    : files_(files),
      buffer_(new uint8_t[buffer_bytes]),
      capacity_(buffer_bytes),
      random_(std::random_device()()) {}

OutputFile::~OutputFile() { Abandon(); }

Status OutputFile::Resolve(const std::string& path, Mode mode) {
  Abandon();
  mode_ = mode;
  status_ = Status::Ok();
  note_.clear();
  used_ = 0;
  written_ = 0;
  path_ = target_ = written_path_ = path;
  target_facts_ = FileFacts();
  if (mode == Mode::kWriteOver) return status_;
  if (mode == Mode::kReplaceLinkTarget) {
    Fail(FinalTarget(files_, path, &target_, &target_facts_, LinkTrust::kOwnersOnly));
  } else {
    Fail(files_.Look(path, &target_facts_));
    // A link is replaced like a missing file: nothing of it carries over.
    if (target_facts_.kind == FileFacts::Kind::kLink) target_facts_ = FileFacts();
  }
  const FileFacts::Kind kind = target_facts_.kind;
  if (kind != FileFacts::Kind::kRegular && kind != FileFacts::Kind::kMissing) {
    Fail(NotRegularFileAt(target_, target_facts_));
  }
  return status_;
}

Status OutputFile::Create() {
  if (!status_.ok()) return status_;
  if (mode_ == Mode::kWriteOver) {
    Fail(files_.OpenToWriteOver(path_, &file_));
    return status_;
  }
  const std::string folder = FolderOf(target_);
  written_path_ = JoinPath(folder, TemporaryNameFor(NameOf(target_), random_));
  const Status created = view_ ? files_.CreateNewUnmarked(written_path_, &file_)
                               : files_.CreateNew(written_path_, &file_);
  if (!created.ok()) {
    // Name what the user knows: the folder that refuses new files, or the file.
    Fail(
        created.IsCannotOpen()
            ? created.WithMessage("cannot create files in " + PrintableName(folder) + ": " +
                                  created.reason())
            : created.WithMessage("cannot open " + PrintableName(path_) + ": " + created.reason()));
    return status_;
  }
  unpublished_ = true;
  file_ = File(file_.Release(), target_);  // messages name the file the user knows
  if (target_facts_.kind == FileFacts::Kind::kRegular) {
    const Status kept = files_.SetPermissions(file_, target_facts_.permissions);
    if (!kept.ok() && NoPermissionBitsHere(kept.error_number())) {
      note_ = "the permission bits of " + PrintableName(target_) +
              " were not kept: this file system has none (" + kept.reason() + ")";
    } else {
      Fail(kept);
    }
  }
  return status_;
}

Status OutputFile::WriteOverOpen(File file) {
  Abandon();
  mode_ = Mode::kWriteOver;
  status_ = Status::Ok();
  note_.clear();
  used_ = 0;
  written_ = 0;
  path_ = target_ = written_path_ = file.path();
  target_facts_ = FileFacts();
  file_ = std::move(file);
  return status_;
}

Status OutputFile::Open(const std::string& path, Mode mode) {
  if (Resolve(path, mode).ok()) (void)Create();
  return status_;
}

Status OutputFile::EmptyNow() {
  if (file_.is_open() && status_.ok()) Fail(files_.CutTo(file_, 0));
  return status_;
}

Status OutputFile::Write(const uint8_t* bytes, size_t count) {
  while (count > 0) {
    size_t room = 0;
    uint8_t* destination = Reserve(count, &room);
    if (destination == nullptr) break;
    std::memcpy(destination, bytes, room);
    MarkFilled(room);
    bytes += room;
    count -= room;
  }
  return status_;
}

uint8_t* OutputFile::Reserve(size_t wanted, size_t* room) {
  if (used_ == capacity_) Flush();
  if (!file_.is_open() || !status_.ok()) {
    *room = 0;
    return nullptr;
  }
  *room = wanted < capacity_ - used_ ? wanted : capacity_ - used_;
  return buffer_.get() + used_;
}

void OutputFile::Flush() {
  if (file_.is_open() && status_.ok() && used_ > 0) {
    Fail(at_offsets_ ? files_.WriteAt(file_, written_, buffer_.get(), used_)
                     : files_.Write(file_, buffer_.get(), used_));
    written_ += used_;
  }
  used_ = 0;
}

Status OutputFile::Skip(uint64_t count) {
  if (!at_offsets_) return Status::Inconsistent("cannot skip in " + path_ + ": written in order");
  Flush();
  written_ += count;
  return status_;
}

Status OutputFile::Finish(bool sync) {
  if (!file_.is_open()) return status_;
  Flush();
  if (status_.ok() && mode_ == Mode::kWriteOver) Fail(files_.CutTo(file_, written_));
  if (status_.ok() && (sync || !view_)) {
    Fail(sync ? files_.Sync(file_) : files_.StartWriteback(file_));
  }
  Fail(files_.Close(&file_));
  return status_;
}

Status OutputFile::Publish() {
  if (status_.ok() && unpublished_) {
    Fail(files_.Rename(written_path_, target_));
    if (status_.ok()) unpublished_ = false;
  }
  return status_;
}

Status OutputFile::Close() {
  if (Finish().ok()) (void)Publish();
  if (!status_.ok()) Abandon();
  return status_;
}

void OutputFile::Abandon() {
  file_ = File();  // closes it, if open
  used_ = 0;
  if (unpublished_) (void)files_.Remove(written_path_);  // the failure already said why
  unpublished_ = false;
}

void OutputFile::Fail(Status status) {
  if (status_.ok()) status_ = std::move(status);
}

}  // namespace rgb565pack
