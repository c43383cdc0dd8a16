// FileSystem: every call that the programs make on files and folders, behind one
// small interface, so that tests can put a fake in its place and make any call
// fail as a real machine would (too many open files, a disk error, a full disk,
// a rename refused, no memory). RealFileSystem() is the machine's own
// (file_system_posix.cc, file_system_windows.cc); FileSystemWrapper forwards
// every call to another, so that a fake overrides only the calls it changes.
// The calls are verbs, with no policy of their own: what to remove, when to
// wait and what to tell the user is decided above them.
//
// Every call returns a Status whose message names the path, quoted where it
// must be (printable_name.h), and gives the system's reason ("cannot open
// ./BMP_DATA/TABLE.BIN: Is a directory"). Opening sorts the system's refusals:
// - NotFound: nothing by that name (or a part of the path is not a folder);
// - CannotOpen: it is there but refuses for reasons of its own: permission, a
//   loop of links;
// - NotRegularFile: a folder, FIFO, device or socket where a file was wanted;
// - IoError: the machine failed, not the file: too many open files, no memory,
//   a disk error, a name too long. Every failure after opening is IoError.
//
// Positions are 64 bits everywhere: pictures and BMPDATA.BIN can pass 2 GiB,
// and a long is 32 bits on Windows and on 32-bit hosts.
//
// Every FileSystem, fakes included, is safe to call from several threads at
// once, each File being used by one thread at a time (picture mode decodes
// on every core).
#ifndef RGB565PACK_FILES_FILE_SYSTEM_H_
#define RGB565PACK_FILES_FILE_SYSTEM_H_

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "files/status.h"

namespace rgb565pack {

// An open file: its descriptor, and the path that messages name. It closes
// itself, without a word, when it goes while still open; a writer that must
// know whether the close worked calls FileSystem::Close first.
class File {
 public:
  File() = default;
  File(int descriptor, std::string path) : descriptor_(descriptor), path_(std::move(path)) {}
  ~File();
  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  bool is_open() const { return descriptor_ >= 0; }
  int descriptor() const { return descriptor_; }
  const std::string& path() const { return path_; }
  // Hands the descriptor over: the File is closed without closing it.
  int Release();

 private:
  int descriptor_ = -1;
  std::string path_;
};

// What the system says about a file or a name.
struct FileFacts {
  enum class Kind { kMissing, kRegular, kFolder, kLink, kOther };
  Kind kind = Kind::kMissing;
  const char* kind_name = "missing";  // "a FIFO", "a folder", ... for messages
  uint64_t length = 0;
  int64_t changed = 0;       // the modification time, as finely as the system keeps it
  unsigned permissions = 0;  // the permission bits (0 where the system has none)
  uint64_t device = 0;       // with `inode`, which file it is; both 0 where unknown
  uint64_t inode = 0;
  bool owned_by_me = true;  // the program's own user owns it (always, where owners are unknown)
  // The owner's user id, and whether users besides the owner may write it
  // (its group's or everyone's write bit). Where owners are unknown (Windows):
  // kUnknownOwner, and nobody else may write.
  static constexpr uint64_t kUnknownOwner = UINT64_MAX;
  uint64_t owner = kUnknownOwner;
  bool writable_by_others = false;
  uint64_t names = 1;  // how many names (hard links) the file has; 1 where unknown
  bool SameFileAs(const FileFacts& other) const {
    return inode != 0 && device == other.device && inode == other.inode;
  }
};

// A program that holds a lock, as the system describes it.
struct LockHolder {
  int64_t process = 0;   // its process ID; 0 where unknown
  std::string program;   // its name ("flock"), or empty
  std::string user;      // its user's name (or number), or empty
  bool stopped = false;  // it is stopped (Ctrl-Z), and lets go only once resumed or ended
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // Opens a regular file for binary reading, and gives its facts. It never
  // blocks: a FIFO, device, socket or folder is refused as NotRegularFile
  // without being read.
  virtual Status OpenForReading(const std::string& path, File* file, FileFacts* facts) = 0;
  // Reads up to `count` bytes at `position`; `*got` is less than `count` only
  // where the file ends.
  virtual Status ReadAt(const File& file, uint64_t position, uint8_t* bytes, size_t count,
                        size_t* got) = 0;
  // The facts of an open file, to tell whether it changed between two looks.
  virtual Status FactsOf(const File& file, FileFacts* facts) = 0;

  // Creates a new file for writing, only if nothing at all has that name (not
  // even a link), readable and writable as the umask allows. The file counts
  // as in use (InUse) while it is open.
  virtual Status CreateNew(const std::string& path, File* file) = 0;
  // The same, but the file does not count as in use: for files written only
  // under their folder's lock (folder_lock.h), whose leftovers only a run that
  // holds that lock clears. It saves a lock call per file.
  virtual Status CreateNewUnmarked(const std::string& path, File* file) {
    return CreateNew(path, file);
  }
  // Opens the regular file at `path` to write over it where it stands,
  // reading allowed, and gives its facts. It never creates, never follows a
  // link and never blocks; what is not a regular file is refused as
  // NotRegularFile. Where the system offers no such open, IsNotFound: the
  // caller replaces the file instead.
  virtual Status OpenToRewrite(const std::string& path, File* file, FileFacts* facts) {
    (void)file;
    (void)facts;
    return Status::NotFound("cannot rewrite " + path + " in place here");
  }
  // Opens the lock file at `path` and tries once to lock it for `lock` alone:
  // no other open File of it, in this program or another, can lock it until
  // `lock` is closed. It never waits: when another holds it, it sets `*busy`
  // and gives Ok. The file is made when missing, so that every user who may
  // write the folder may open it too (readable by all, and group- and
  // others-writable as the folder is); one that this user may only read is
  // locked through a reading descriptor. A link, folder, FIFO, device or socket at `path` is
  // refused as NotRegularFile, never followed or opened. Where the file system cannot lock (the
  // error is ENOLCK or IsNotSupported), nothing is locked.
  virtual Status TryLock(const std::string& path, File* lock, bool* busy) = 0;
  // Who holds a lock on the file at `path`, as far as the system can tell
  // (Linux: /proc/locks); empty where it cannot.
  virtual Status LockHolders(const std::string& path, std::vector<LockHolder>* holders) = 0;
  // Opens a file to write over it from its start, creating it when missing.
  virtual Status OpenToWriteOver(const std::string& path, File* file) = 0;
  // Writes all of `bytes` where the file stands.
  virtual Status Write(const File& file, const uint8_t* bytes, size_t count) = 0;
  // Writes all of `bytes` at `position`, past the end too (the file grows,
  // with zeros in any gap) where the file system allows it (fusefat refuses
  // a write that starts past the end: Lengthen first), from several threads
  // at once. A file written so must not be written by Write as well: where
  // the file stands afterwards is the system's (Windows moves it, POSIX does
  // not).
  virtual Status WriteAt(const File& file, uint64_t position, const uint8_t* bytes,
                         size_t count) = 0;
  // Cuts a regular file to `length` bytes.
  virtual Status CutTo(const File& file, uint64_t length) = 0;
  // Makes a regular file `length` bytes long where it is shorter (never
  // shorter), the new bytes reading as zeros, without writing them where the
  // system need not: ftruncate on POSIX (a hole on ext4 and tmpfs; FAT and
  // exFAT drivers write the zeros there and then); SetEndOfFile's kind on
  // Windows, which allocates the room but leaves NTFS's and exFAT's valid
  // data length where it was, so that the system zero-fills up to a later
  // write past it. Some file systems refuse to lengthen a file at all
  // (fusefat: EPERM), as they refuse a write that starts past its end.
  virtual Status Lengthen(const File& file, uint64_t length) = 0;
  // Gives the file the permission bits of another (a no-op on Windows).
  virtual Status SetPermissions(const File& file, unsigned permissions) = 0;
  // Has the system put the file's bytes on the disk.
  virtual Status Sync(const File& file) = 0;
  // Asks the system to start putting the file's bytes on the disk, without
  // waiting for it (where the system has no such call, nothing).
  virtual Status StartWriteback(const File& file) = 0;
  // Closes the file and says whether the last writes made it.
  virtual Status Close(File* file) = 0;

  // The facts of what `path` names; a link is described, not followed. A
  // missing name is ok, with kind kMissing.
  virtual Status Look(const std::string& path, FileFacts* facts) = 0;
  // The facts of the file that `path` names, links followed.
  virtual Status LookThrough(const std::string& path, FileFacts* facts) = 0;
  // What a symbolic link points to, as it is written in the link.
  virtual Status ReadLink(const std::string& path, std::string* target) = 0;
  // Gives the file `existing` a second name, `link` (a hard link). Fails
  // where the file system has none (FAT).
  virtual Status Link(const std::string& existing, const std::string& link) = 0;
  // Renames `from` to `to`, replacing whatever `to` was (a link is replaced,
  // not followed).
  virtual Status Rename(const std::string& from, const std::string& to) = 0;
  // Removes a file or link if it is there; a missing one is not an error.
  virtual Status Remove(const std::string& path) = 0;
  // Whether a program has the file at `path` open through CreateNew (on
  // Windows: open at all). A missing file is not in use.
  virtual Status InUse(const std::string& path, bool* in_use) = 0;
  // The names of what a folder holds, without "." and ".."; nothing is opened.
  virtual Status ListFolder(const std::string& path, std::vector<std::string>* names) = 0;
  // Makes the folder unless it is there already; its parent must exist.
  virtual Status MakeFolder(const std::string& path) = 0;
  // The time now, comparable with FileFacts::changed.
  virtual int64_t Now() = 0;
  // The working directory, as an absolute path.
  virtual Status CurrentFolder(std::string* path) = 0;
};

// The machine's own file system.
FileSystem& RealFileSystem();

// Makes the folder `path` and every missing folder above it, parents first,
// as `mkdir -p` does, through `files`. A folder that is there is fine; a file
// where a folder should be fails, naming it.
Status MakeFolders(FileSystem& files, const std::string& path);

// A file system that hands every call to another (the machine's own unless
// told otherwise). A fake derives from it and overrides only what it changes.
class FileSystemWrapper : public FileSystem {
 public:
  explicit FileSystemWrapper(FileSystem& target = RealFileSystem()) : target_(target) {}

  Status OpenForReading(const std::string& path, File* file, FileFacts* facts) override {
    return target_.OpenForReading(path, file, facts);
  }
  Status ReadAt(const File& file, uint64_t position, uint8_t* bytes, size_t count,
                size_t* got) override {
    return target_.ReadAt(file, position, bytes, count, got);
  }
  Status FactsOf(const File& file, FileFacts* facts) override {
    return target_.FactsOf(file, facts);
  }
  Status CreateNew(const std::string& path, File* file) override {
    return target_.CreateNew(path, file);
  }
  Status CreateNewUnmarked(const std::string& path, File* file) override {
    return target_.CreateNewUnmarked(path, file);
  }
  Status OpenToRewrite(const std::string& path, File* file, FileFacts* facts) override {
    return target_.OpenToRewrite(path, file, facts);
  }
  Status TryLock(const std::string& path, File* lock, bool* busy) override {
    return target_.TryLock(path, lock, busy);
  }
  Status LockHolders(const std::string& path, std::vector<LockHolder>* holders) override {
    return target_.LockHolders(path, holders);
  }
  Status OpenToWriteOver(const std::string& path, File* file) override {
    return target_.OpenToWriteOver(path, file);
  }
  Status Write(const File& file, const uint8_t* bytes, size_t count) override {
    return target_.Write(file, bytes, count);
  }
  Status WriteAt(const File& file, uint64_t position, const uint8_t* bytes, size_t count) override {
    return target_.WriteAt(file, position, bytes, count);
  }
  Status CutTo(const File& file, uint64_t length) override { return target_.CutTo(file, length); }
  Status Lengthen(const File& file, uint64_t length) override {
    return target_.Lengthen(file, length);
  }
  Status SetPermissions(const File& file, unsigned permissions) override {
    return target_.SetPermissions(file, permissions);
  }
  Status Sync(const File& file) override { return target_.Sync(file); }
  Status StartWriteback(const File& file) override { return target_.StartWriteback(file); }
  Status Close(File* file) override { return target_.Close(file); }
  Status Look(const std::string& path, FileFacts* facts) override {
    return target_.Look(path, facts);
  }
  Status LookThrough(const std::string& path, FileFacts* facts) override {
    return target_.LookThrough(path, facts);
  }
  Status ReadLink(const std::string& path, std::string* target) override {
    return target_.ReadLink(path, target);
  }
  Status Link(const std::string& existing, const std::string& link) override {
    return target_.Link(existing, link);
  }
  Status Rename(const std::string& from, const std::string& to) override {
    return target_.Rename(from, to);
  }
  Status Remove(const std::string& path) override { return target_.Remove(path); }
  Status InUse(const std::string& path, bool* in_use) override {
    return target_.InUse(path, in_use);
  }
  Status ListFolder(const std::string& path, std::vector<std::string>* names) override {
    return target_.ListFolder(path, names);
  }
  Status MakeFolder(const std::string& path) override { return target_.MakeFolder(path); }
  int64_t Now() override { return target_.Now(); }
  Status CurrentFolder(std::string* path) override { return target_.CurrentFolder(path); }

 private:
  FileSystem& target_;
};

// The statuses that the calls give for a system error `error` (an errno value)
// on `path`: "cannot VERB PATH: REASON", with REASON as the status's reason().
// OpenFailure sorts a refusal to open as above; IoFailure is for every other
// call, and IoFailureSaying for a reason in the system's words already (a
// Windows error).
Status OpenFailure(const char* verb, const std::string& path, int error);
Status IoFailure(const char* verb, const std::string& path, int error);
Status IoFailureSaying(const char* verb, const std::string& path, const std::string& reason);
// Whether a system error says that the file system does not do what was
// asked at all (ENOSYS, ENOTSUP, EOPNOTSUPP), as FAT and some FUSE and network
// file systems say of permission bits and locks.
bool IsNotSupported(int error);
// "PATH is a FIFO, not a regular file": a folder, FIFO, device or socket where
// a regular file was wanted.
Status NotRegularFileAt(const std::string& path, const FileFacts& facts);

// Reads the first `most` bytes of an open file (fewer where it is shorter)
// into `*text`: the way every small file that the tools read back (a record,
// a mark, names.txt) is read, whatever length its facts gave.
Status ReadHead(FileSystem& files, const File& file, uint64_t most, std::string* text);

// Flushes a stream that the program writes its report to ("standard output"),
// and tells whether any write to it failed.
Status FlushStream(std::FILE* stream, const char* name);

}  // namespace rgb565pack

#endif  // RGB565PACK_FILES_FILE_SYSTEM_H_
