// sources.txt: the file, beside the pair, that says which file each picture
// was packed from, so that rgb565unpack's contact sheet can show the source
// beside the packed picture and tell a source that changed since packing.
//
// The format, written only by rgb565pack's picture mode (the page cannot
// know paths, and writes none):
//
//   # rgb565pack sources: NNN, the file's length and time of change, its path
//   000 2113 1767434400123456789 ../icons/logo.png
//
// one line per picture, in the pair's order. The path is the way from the
// pair's folder to the file, with "/" between parts (absolute where no way
// leads, on another drive), and '%', control characters and DEL written as
// %XX. The length and the time of change (FileFacts::changed, as this
// system keeps it) are the file's when rgb565pack read its header: a file
// whose either differs now has changed since packing, as make and rsync
// judge it. No hash: rgb565pack reads each picture once, as it decodes it,
// which is after the file has to be begun; and a look costs rgb565unpack no
// read of the sources.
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
    "# rgb565pack sources: NNN, the file's length and time of change, its path\n";

struct SourceRecord {
  std::string path;  // from the pair's folder, with "/"; empty for none
  uint64_t length = 0;
  int64_t changed = 0;  // FileFacts::changed
  // Whether `facts`, the file's now, are still what was recorded.
  bool Unchanged(const FileFacts& facts) const {
    return facts.kind == FileFacts::Kind::kRegular && facts.length == length &&
           facts.changed == changed;
  }
};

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
