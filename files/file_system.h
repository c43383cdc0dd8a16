// The file system calls that both programs make, the same on every platform:
// opening, reading at 64-bit positions, measuring, cutting, renaming and making
// folders. Every call returns a Status whose message names the path and gives
// the system's reason ("cannot open ./BMP_DATA/TABLE.BIN: Is a directory").
//
// Pictures and BMPDATA.BIN can pass 2 GiB, so positions are 64 bits everywhere:
// a plain fseek takes a long, which is 32 bits on Windows and on 32-bit hosts.
#ifndef RGB565PACK_FILES_FILE_SYSTEM_H_
#define RGB565PACK_FILES_FILE_SYSTEM_H_

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "files/status.h"

namespace rgb565pack {

// The status of a call on `path` that the system refused with `error` (an errno
// value): "cannot VERB PATH: REASON". kNotFound or kCannotOpen for "open",
// kIoError for every other verb.
Status SystemError(const char* verb, const std::string& path, int error);

// Opens a regular file for binary reading, unbuffered, at its start, and gives
// its length; it never blocks: a FIFO, a device, a socket or a folder is
// refused as kNotRegularFile ("PATH is a FIFO, not a regular file") without
// being read. A missing file is kNotFound; any other refusal (permission, a
// loop of links) is kCannotOpen.
Status OpenForReading(const std::string& path, std::FILE** file, uint64_t* length);

// The type of OpenForReading, for a caller that lets tests open files their way.
using FileOpener = Status (*)(const std::string& path, std::FILE** file, uint64_t* length);

// Opens a file for binary writing from its start without emptying it, creating
// it when missing; `*created` says whether it did.
Status OpenForWriting(const std::string& path, std::FILE** file, bool* created);

// Seeks to `position` from the start.
Status SeekTo(std::FILE* file, const std::string& path, uint64_t position);

// Reads up to `count` bytes from where the stream stands into `bytes`; `*got`
// is less than `count` only where the file ends. A read the system refuses is
// kIoError.
Status Read(std::FILE* file, const std::string& path, uint8_t* bytes, size_t count, size_t* got);

// The same, at `position`.
Status ReadAt(std::FILE* file, const std::string& path, uint64_t position, uint8_t* bytes,
              size_t count, size_t* got);

// A file's length and last change, to tell whether it changed between two looks.
struct FileStamp {
  uint64_t length = 0;
  int64_t changed = 0;  // the modification time, as finely as the system keeps it
  bool operator==(const FileStamp&) const = default;
};
Status StampOf(std::FILE* file, const std::string& path, FileStamp* stamp);

// Cuts a regular file to `length` bytes; other files (devices) are left alone.
Status CutTo(std::FILE* file, const std::string& path, uint64_t length);

// Makes the folder unless it is there already; its parent must exist.
Status MakeFolder(const std::string& path);

// Renames `from` to `to`, replacing whatever `to` was (a link is replaced, not
// followed).
Status ReplaceFile(const std::string& from, const std::string& to);

// The names of what a folder holds, without "." and ".."; nothing is opened.
Status ListFolder(const std::string& path, std::vector<std::string>* names);

// Removes a file or link if it is there; a missing one is not an error.
Status RemoveFile(const std::string& path);

// Flushes a stream that the program writes its report to ("standard output"),
// and tells whether any write to it failed.
Status FlushStream(std::FILE* stream, const char* name);

}  // namespace rgb565pack

#endif  // RGB565PACK_FILES_FILE_SYSTEM_H_
