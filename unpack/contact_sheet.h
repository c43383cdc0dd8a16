// The contact sheet: BMP_PREVIEW/index.html, one static page that shows every
// picture's preview (what the panel will show) beside its source as a browser
// draws it, so that a picture that came out wrong is seen at a glance.
//
// The page is plain HTML and CSS, with no script and nothing fetched from the
// network. It links by relative paths with "/" (which browsers take on every
// system) to NNN.bmp beside it and to each source that is there: the file
// that sources.txt names (picture mode), or BMP_FILE/NNN.bmp (a numbered
// series). A recorded source whose length or time of change differs is shown
// marked as changed, and a missing one is named as missing; the summary line
// counts them. Only fixed names, numbers, links escaped as URLs, the layout
// warning's words and the pictures' names and paths go into the page, and
// those words, names and paths are escaped.
#ifndef RGB565PACK_UNPACK_CONTACT_SHEET_H_
#define RGB565PACK_UNPACK_CONTACT_SHEET_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "display_data/shown_size.h"
#include "display_data/table_entry.h"

namespace rgb565pack {

struct ContactSheetCard {
  TableEntry entry;
  // The picture's name from BMP_FILE/names.txt ("splash.png"), or empty.
  std::string name;
  // Its source: none, the file that was packed, a recorded file that has
  // changed since, or a recorded one that is gone.
  enum class Source { kNone, kAsPacked, kChanged, kMissing };
  Source source = Source::kNone;
  // Whether the sources come from sources.txt, rather than BMP_FILE.
  bool sources_recorded = false;
  // The link from the page to the source, escaped as a URL, and the source's
  // path as the user knows it ("icons/logo.png", "BMP_FILE/000.bmp").
  std::string source_link;
  std::string source_label;
  // No preview could be written: a BMP of this size would pass the 4 GiB that
  // its 32-bit size field holds.
  bool preview_too_large = false;
  // How the source differs from the served layout (DescribeLayoutDifferences);
  // empty when it has the layout, or when there is no source.
  std::string source_differences;
};

// The page's name in BMP_PREVIEW.
constexpr char kContactSheetName[] = "index.html";
// The page's first line, which tells rgb565unpack's own contact sheet from
// another index.html: the page is replaced only when it starts so.
constexpr char kContactSheetMark[] =
    "<!DOCTYPE html><!-- made by rgb565unpack, which replaces it on each run -->\n";
// Whether the first bytes of a file, `start` (`length` of them), are the mark.
bool IsContactSheetStart(const uint8_t* start, size_t length);

// The whole page, for the pictures of a checked table that hold `pixel_bytes`
// bytes of pixel data in all.
std::string ContactSheetHtml(const std::vector<ContactSheetCard>& cards, uint64_t pixel_bytes);

}  // namespace rgb565pack

#endif  // RGB565PACK_UNPACK_CONTACT_SHEET_H_
