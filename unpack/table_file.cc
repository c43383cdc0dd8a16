/*
 * Streams a table file as decoded entries: Open must succeed before Next is called, and each Next
 * reads on from where the last one stopped.
 */
#include "unpack/table_file.h"

#include <cerrno>
#include <cstring>

#include "unpack/files.h"

namespace rgb565pack {
namespace {

std::string CannotRead(const std::string& path, const std::string& reason) {
  return "cannot read " + path + ": " + reason;
}

}  // namespace

TableFile::~TableFile() {
  if (file_ != nullptr) std::fclose(file_);
}

bool TableFile::Open(const std::string& path) {
  path_ = path;
  if (!RegularFileLength(path, &length_, &error_)) return false;
  errno = 0;
  file_ = std::fopen(path.c_str(), "rb");
  if (file_ == nullptr) error_ = CannotRead(path, std::strerror(errno));
  return file_ != nullptr;
}

bool TableFile::Next(DecodedTableEntry* entry) {
  uint8_t bytes[kTableEntryBytes];
  errno = 0;
  // A partial entry at the end also returns false without setting error(), so only length() shows
  // the leftover bytes.
  if (std::fread(bytes, 1, sizeof bytes, file_) != sizeof bytes) {
    if (std::ferror(file_)) error_ = CannotRead(path_, std::strerror(errno));
    return false;
  }
  *entry = DecodeTableEntry(bytes);
  return true;
}

}  // namespace rgb565pack
