// Reads TABLE.BIN one entry at a time, so that a table of any length takes the
// same memory.
#ifndef RGB565PACK_UNPACK_TABLE_FILE_H_
#define RGB565PACK_UNPACK_TABLE_FILE_H_

#include <cstdint>
#include <cstdio>
#include <string>

#include "display_data/display_data_writer.h"

namespace rgb565pack {

class TableFile {
 public:
  TableFile() = default;
  ~TableFile();
  TableFile(const TableFile&) = delete;
  TableFile& operator=(const TableFile&) = delete;

  // Opens the file and finds its length; on failure, error() says why.
  bool Open(const std::string& path);
  uint64_t length() const { return length_; }
  // Reads the next whole entry; false at the end, or on a read error (then
  // error() is set).
  bool Next(DecodedTableEntry* entry);
  const std::string& error() const { return error_; }

 private:
  std::FILE* file_ = nullptr;
  std::string path_;
  uint64_t length_ = 0;
  std::string error_;
};

}  // namespace rgb565pack

#endif  // RGB565PACK_UNPACK_TABLE_FILE_H_
