// sources.txt: the file, beside the pair, that says which file each picture
// was packed from, so that rgb565unpack's contact sheet can show the source
// beside the packed picture and tell a source that changed since packing.
//
// The format, written only by rgb565pack's picture mode (the page cannot
// know paths, and writes none):
//
//   # rgb565pack sources: NNN, the FNV-1a 64 of the file, its path from here
//   000 9f5c2a0b3d4e1f67 ../icons/logo.png
//
// one line per picture, in the pair's order. The path is the way from the
// pair's folder to the file, with "/" between parts (absolute where no way
// leads, on another drive), and '%', control characters and DEL written as
// %XX. The hash is FNV-1a 64 taken over the file's bytes eight at a time
// (each group of eight read as a little-endian number, the last one filled
// with zeros), then over its length: as telling as FNV-1a and eight times
// faster, since a file is hashed again on every rgb565unpack run.
//
// A classic run (the numbered BMP_FILE series) that finds a sources.txt
// beside the pair replaces it, in the same commit, by the first line alone:
// the file never names sources of an older pair. A file that does not start
// with the first line is not this tool's, and is not read.
#ifndef RGB565PACK_DISPLAY_DATA_SOURCE_LIST_H_
#define RGB565PACK_DISPLAY_DATA_SOURCE_LIST_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "files/file_system.h"
#include "files/status.h"

namespace rgb565pack {

constexpr char kSourcesFirstLine[] =
    "# rgb565pack sources: NNN, the FNV-1a 64 of the file, its path from here\n";

struct SourceRecord {
  std::string path;  // from the pair's folder, with "/"; empty for none
  uint64_t hash = 0;
};

// The hash of a file's bytes, given in any number of calls, each but the last
// a multiple of eight bytes long.
class SourceHash {
 public:
  void Add(const uint8_t* bytes, size_t count);
  uint64_t Value() const;

 private:
  uint64_t hash_ = 14695981039346656037ull;
  uint64_t length_ = 0;
};

// The hash of the file at `path`, read in blocks through `files`.
Status HashSourceFile(FileSystem& files, const std::string& path, uint64_t* hash);

// Whether the regular file at `path` is this tool's sources.txt, by its first
// line (a link is looked through).
bool IsSourcesFile(FileSystem& files, const std::string& path);

// The whole of sources.txt for `records`, numbered from 0.
std::string SourcesText(const std::vector<SourceRecord>& records);
// The records of sources.txt's `text` by number, for pictures 0 to count - 1
// (empty for a number without a line); false, with none, when `text` is not
// this tool's sources.txt or names no source.
bool SourcesFromText(const std::string& text, size_t count, std::vector<SourceRecord>* records);

}  // namespace rgb565pack

#endif  // RGB565PACK_DISPLAY_DATA_SOURCE_LIST_H_
