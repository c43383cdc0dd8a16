// The page's WebAssembly module: a thin C face on PageSession, the header
// check, the list's order and the page's words, for the page's JavaScript.
// One PageModule lives for the page's life; strings handed out stay valid
// until the next call that returns one. BMPDATA.BIN's bytes are handed to the
// page's Module.takePixels(address, count) as they are written, and the page
// keeps them: the module never holds the pair.
#include <emscripten/emscripten.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "display_data/byte_order.h"
#include "display_data/picture_names.h"
#include "display_data/shown_size.h"
#include "display_data/table_entry.h"
#include "picture_input/colour_note.h"
#include "picture_input/folder_pictures.h"
#include "picture_input/halo_note.h"
#include "picture_input/picture_header.h"
#include "web/kept_name.h"
#include "web/list_order.h"
#include "web/page_pictures.h"
#include "web/page_session.h"
#include "web/page_words.h"

// Gives BMPDATA.BIN's next bytes to the page; 0 when it could not keep them.
EM_JS(int, page_take_pixels, (const uint8_t* bytes, uint32_t count),
      { return Module.takePixels(bytes, count) ? 1 : 0; });
// Gives the C source's next bytes to the page, the same way.
EM_JS(int, page_take_c_source, (const uint8_t* bytes, uint32_t count),
      { return Module.takeCSource(bytes, count) ? 1 : 0; });

namespace {

constexpr char kPairFolder[] = "/pair";  // in the module's in-memory file system

struct PageModule {
  rgb565pack::PageSession session{
      rgb565pack::RealFileSystem(), kPairFolder, [](const uint8_t* bytes, size_t count) {
        return page_take_pixels(bytes, static_cast<uint32_t>(count)) != 0
                   ? rgb565pack::Status::Ok()
                   : rgb565pack::Status::IoError("the browser has no memory left for BMPDATA.BIN");
      }};
  rgb565pack::PagePictures pictures;  // those being decoded, in a worker's module
  bool c_source = false;              // whether the pair is also written as C source
  std::string message;                // the last failure
  std::string text;                   // the last text handed out
};

int Report(PageModule* page, const rgb565pack::Status& status) {
  page->message = status.message();
  return status.ok() ? 1 : 0;
}

// `count` strings, each followed by a zero byte.
std::vector<std::string> Strings(const char* strings, uint32_t count) {
  std::vector<std::string> list;
  for (const char* at = strings; list.size() < count; at += list.back().size() + 1) {
    list.emplace_back(at);
  }
  return list;
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE PageModule* page_create() {
  mkdir(kPairFolder, 0777);
  return new PageModule;
}

EMSCRIPTEN_KEEPALIVE uint8_t* page_alloc(uint32_t bytes) {
  return static_cast<uint8_t*>(std::malloc(bytes == 0 ? 1 : bytes));
}
EMSCRIPTEN_KEEPALIVE void page_free(void* memory) { std::free(memory); }

// What a picture file's first `length` bytes say (picture_header.h), into
// `out`: the number of first bytes needed where they are more than given
// (then nothing else), else 0, the width, the height and the format.
EMSCRIPTEN_KEEPALIVE int page_header(PageModule* page, const char* name, const uint8_t* bytes,
                                     uint32_t length, double file_length, uint32_t* out) {
  rgb565pack::PictureHeader header;
  size_t more = 0;
  const rgb565pack::Status read = rgb565pack::ReadPictureHeader(
      name, bytes, length, static_cast<uint64_t>(file_length), &header, &more);
  out[0] = static_cast<uint32_t>(more);
  out[1] = header.width;
  out[2] = header.height;
  out[3] = static_cast<uint32_t>(header.format);
  return Report(page, read);
}

// Opens the picture `name` in `folder` of the module's file system, where the
// page has put its file, with rgb565pack's decoders (page_pictures.h): into
// `out`, its number, width and height.
EMSCRIPTEN_KEEPALIVE int page_open_picture(PageModule* page, const char* folder, const char* name,
                                           uint32_t* out) {
  return Report(page, page->pictures.Open(folder, name, &out[0], &out[1], &out[2]));
}
// Its next `rows` rows of RGBA into `rgba`.
EMSCRIPTEN_KEEPALIVE int page_read_rows(PageModule* page, uint32_t number, uint8_t* rgba,
                                        uint32_t rows) {
  return Report(page, page->pictures.ReadRows(number, rgba, rows));
}
EMSCRIPTEN_KEEPALIVE void page_close_picture(PageModule* page, uint32_t number) {
  page->pictures.Close(number);
}

// Starts new files for `count` pictures whose names are in `names`, each
// followed by a zero byte, in the order they will be added.
EMSCRIPTEN_KEEPALIVE int page_begin(PageModule* page, const char* names, uint32_t count, int red,
                                    int green, int blue, int dither, int hard_edge_threshold) {
  rgb565pack::PrepOptions options;
  options.background = {static_cast<uint8_t>(red), static_cast<uint8_t>(green),
                        static_cast<uint8_t>(blue)};
  options.dither = dither != 0 ? rgb565pack::Dither::kOrdered : rgb565pack::Dither::kNone;
  options.hard_edge_threshold = static_cast<unsigned>(hard_edge_threshold);
  return Report(page, page->session.Begin(Strings(names, count), options));
}

// For the next page_begin: pixels high byte first (else low), and the pair as
// C source, its bytes handed to Module.takeCSource as they are written.
EMSCRIPTEN_KEEPALIVE void page_set_form(PageModule* page, int high_first, int c_source) {
  page->c_source = c_source != 0;
  page->session.SetForm(
      high_first != 0 ? rgb565pack::ByteOrder::kHighFirst : rgb565pack::ByteOrder::kLowFirst,
      c_source == 0 ? rgb565pack::PageSession::PixelSink()
                    : [](const uint8_t* bytes, size_t count) {
                        return page_take_c_source(bytes, static_cast<uint32_t>(count)) != 0
                                   ? rgb565pack::Status::Ok()
                                   : rgb565pack::Status::IoError(
                                         "the browser has no memory left for pictures.c");
                      });
}

// What a dropped folder named `folder` gives of the `count` things it holds,
// whose names are in `names`, each followed by a zero byte, as rgb565pack's
// FOLDER (folder_pictures.h): `pictures[i]` is 1 for each picture, else 0.
// Gives the notes on what is left out, a line each, or "".
EMSCRIPTEN_KEEPALIVE const char* page_folder(PageModule* page, const char* folder,
                                             const char* names, uint32_t count, uint8_t* pictures) {
  const std::vector<std::string> files = Strings(names, count);
  const rgb565pack::FolderPictures sorted = rgb565pack::SortFolder(files);
  const std::set<std::string> taken(sorted.pictures.begin(), sorted.pictures.end());
  for (uint32_t i = 0; i < count; ++i) pictures[i] = taken.count(files[i]) ? 1 : 0;
  page->text.clear();
  for (const std::string& note : rgb565pack::FolderNotes(folder, sorted)) {
    page->text += (page->text.empty() ? "" : "\n") + note;
  }
  return page->text.c_str();
}

// Whether the page can read a picture of this size at all (PageSession::Readable).
EMSCRIPTEN_KEEPALIVE int page_readable(uint32_t width, uint32_t height) {
  return rgb565pack::PageSession::Readable(width, height) ? 1 : 0;
}

// Whether the pictures begun, of the sizes in `sizes` (width and height for
// each), can be packed.
EMSCRIPTEN_KEEPALIVE int page_check_sizes(PageModule* page, const uint32_t* sizes, uint32_t count) {
  std::vector<rgb565pack::PageSession::Size> list;
  for (uint32_t i = 0; i < count; ++i) list.push_back({sizes[2 * i], sizes[2 * i + 1]});
  return Report(page, page->session.CheckSizes(list));
}

EMSCRIPTEN_KEEPALIVE int page_begin_picture(PageModule* page, uint32_t width, uint32_t height) {
  return Report(page, page->session.BeginPicture(width, height));
}
EMSCRIPTEN_KEEPALIVE int page_add_rows(PageModule* page, const uint8_t* rgba, uint32_t rows) {
  return Report(page, page->session.AddRows(rgba, rows));
}

// The rules that the page's controls follow: the most pictures that TABLE.BIN
// holds, the hard-edge threshold and the background (0xRRGGBB) unless one
// is chosen, and whether a background may be a key that a device skips.
EMSCRIPTEN_KEEPALIVE uint32_t page_most_pictures() { return rgb565pack::kMostPictures; }
EMSCRIPTEN_KEEPALIVE uint32_t page_default_threshold() {
  return rgb565pack::kDefaultHardEdgeThreshold;
}
EMSCRIPTEN_KEEPALIVE uint32_t page_default_background() {
  const rgb565pack::Rgb colour = rgb565pack::kDefaultBackground;
  return uint32_t{colour.red} << 16 | uint32_t{colour.green} << 8 | colour.blue;
}
EMSCRIPTEN_KEEPALIVE int page_may_be_key(int red, int green, int blue) {
  return rgb565pack::MayBeAKey(
             {static_cast<uint8_t>(red), static_cast<uint8_t>(green), static_cast<uint8_t>(blue)})
             ? 1
             : 0;
}

// The halo note for the pictures packed (halo_note.h): empty for none.
EMSCRIPTEN_KEEPALIVE const char* page_halo_note(PageModule* page) {
  const auto& packer = page->session.packer();
  page->text = rgb565pack::HaloNote(packer.soft_pictures(), packer.options());
  return page->text.c_str();
}

EMSCRIPTEN_KEEPALIVE int page_finish(PageModule* page) {
  return Report(page, page->session.Finish());
}
EMSCRIPTEN_KEEPALIVE void page_abandon(PageModule* page) { page->session.Abandon(); }

EMSCRIPTEN_KEEPALIVE const char* page_message(PageModule* page) { return page->message.c_str(); }
EMSCRIPTEN_KEEPALIVE double page_pixel_bytes(PageModule* page) {
  return static_cast<double>(page->session.packer().pixel_bytes());
}

EMSCRIPTEN_KEEPALIVE const char* page_names_text(PageModule* page) {
  page->text = rgb565pack::NamesText(page->session.packer().names());
  return page->text.c_str();
}
EMSCRIPTEN_KEEPALIVE const char* page_pictures_header(PageModule* page) {
  const auto& packer = page->session.packer();
  page->text = rgb565pack::PicturesHeader(packer.names(), packer.constants(),
                                          packer.writer().byte_order(), page->c_source);
  return page->text.c_str();
}
// byte_order.txt's text for the pair packed (byte_order.h): empty for none.
EMSCRIPTEN_KEEPALIVE const char* page_byte_order_mark(PageModule* page) {
  page->text = page->session.packer().writer().byte_order() == rgb565pack::ByteOrder::kHighFirst
                   ? rgb565pack::ByteOrderMarkText()
                   : "";
  return page->text.c_str();
}

// Where picture `index` lies in BMPDATA.BIN: its offset and length into `out`.
EMSCRIPTEN_KEEPALIVE int page_pixel_span(PageModule* page, uint32_t index, uint32_t* out) {
  uint64_t offset = 0, length = 0;
  const rgb565pack::Status spanned = page->session.PixelSpan(index, &offset, &length);
  out[0] = static_cast<uint32_t>(offset);
  out[1] = static_cast<uint32_t>(length);
  return Report(page, spanned);
}

// The size of a picture's preview (PageSession::PreviewSize): width in the
// low 16 bits, height in the high 16.
EMSCRIPTEN_KEEPALIVE uint32_t page_preview_size(uint32_t width, uint32_t height) {
  const auto size = rgb565pack::PageSession::PreviewSize(width, height);
  return size.width | size.height << 16;
}

// Which picture rows preview rows `first_row` on, `rows` of them, stand for:
// the first and the count, into `out` (PageSession::PreviewRows).
EMSCRIPTEN_KEEPALIVE void page_preview_rows(uint32_t width, uint32_t height, uint32_t first_row,
                                            uint32_t rows, uint32_t* out) {
  const auto from = rgb565pack::PageSession::PreviewRows(width, height, first_row, rows);
  out[0] = from.first;
  out[1] = from.count;
}

// `rows` rows of picture `index`'s preview from `first_row`, from the bytes
// of the picture rows they stand for, `pixels`.
EMSCRIPTEN_KEEPALIVE int page_preview(PageModule* page, uint32_t index, const uint8_t* pixels,
                                      uint32_t first_row, uint32_t rows, int key_transparent,
                                      uint8_t* rgba) {
  return Report(page,
                page->session.Preview(index, pixels, first_row, rows, key_transparent != 0, rgba));
}

// The list's order (list_order.h) of `count` names, each followed by a zero
// byte, with the numbers they were moved to (-1: not moved): indices into `order`.
EMSCRIPTEN_KEEPALIVE void page_list_order(const char* names, uint32_t count,
                                          const int32_t* moved_to, uint32_t* order) {
  const std::vector<int64_t> moved(moved_to, moved_to + count);
  const std::vector<size_t> ordered = rgb565pack::ListOrder(Strings(names, count), moved);
  for (uint32_t i = 0; i < count; ++i) order[i] = static_cast<uint32_t>(ordered[i]);
}

EMSCRIPTEN_KEEPALIVE const char* page_colour_note(PageModule* page, const uint8_t* bytes,
                                                  uint32_t length) {
  page->text = rgb565pack::ColourNote(bytes, length);
  return page->text.c_str();
}

// The name a second file of `name` takes when both are kept (kept_name.h),
// none of the `count` names in `taken`, each followed by a zero byte.
EMSCRIPTEN_KEEPALIVE const char* page_kept_name(PageModule* page, const char* name,
                                                const char* taken, uint32_t count) {
  const std::vector<std::string> names = Strings(taken, count);
  page->text = rgb565pack::KeptName(name, std::set<std::string>(names.begin(), names.end()));
  return page->text.c_str();
}

// "1 picture", "2 pictures" (page_words.h).
EMSCRIPTEN_KEEPALIVE const char* page_counted(PageModule* page, double count, const char* one,
                                              const char* more) {
  page->text = rgb565pack::Counted(static_cast<uint64_t>(count), one, more);
  return page->text.c_str();
}
// "999 bytes", "1.5 KB", "307 MB" (page_words.h).
EMSCRIPTEN_KEEPALIVE const char* page_byte_size(PageModule* page, double bytes) {
  page->text = rgb565pack::ByteSize(static_cast<uint64_t>(bytes));
  return page->text.c_str();
}

// The size a picture is shown at, as on rgb565unpack's contact sheet: width
// in the low 16 bits, height in the high 16 (each at most 320).
EMSCRIPTEN_KEEPALIVE uint32_t page_shown_size(uint32_t width, uint32_t height) {
  const auto shown =
      rgb565pack::ShownSizeOf(static_cast<uint16_t>(width), static_cast<uint16_t>(height));
  return static_cast<uint32_t>(shown.width) | static_cast<uint32_t>(shown.height) << 16;
}

}  // extern "C"
