// The page's WebAssembly module: a thin C face on PageSession and the names,
// for the page's JavaScript. One PageModule lives for the page's life; strings
// handed out stay valid until the next call that returns one.
#include <emscripten/emscripten.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "display_data/picture_names.h"
#include "display_data/shown_size.h"
#include "picture_input/colour_note.h"
#include "picture_input/natural_order.h"
#include "web/page_session.h"

namespace {

constexpr char kPairFolder[] = "/pair";  // in the module's in-memory file system

struct PageModule {
  rgb565pack::PageSession session{rgb565pack::RealFileSystem(), kPairFolder};
  std::string message;  // the last failure
  std::string text;     // the last text handed out
};

int Report(PageModule* page, const rgb565pack::Status& status) {
  page->message = status.message();
  return status.ok() ? 1 : 0;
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

// Starts new files for `count` pictures whose names are in `names`, each
// followed by a zero byte, in the order they will be added.
EMSCRIPTEN_KEEPALIVE int page_begin(PageModule* page, const char* names, uint32_t count, int red,
                                    int green, int blue, int dither, int hard_edge_threshold) {
  std::vector<std::string> list;
  for (const char* name = names; list.size() < count; name += list.back().size() + 1) {
    list.emplace_back(name);
  }
  rgb565pack::PrepOptions options;
  options.background = {static_cast<uint8_t>(red), static_cast<uint8_t>(green),
                        static_cast<uint8_t>(blue)};
  options.dither = dither != 0 ? rgb565pack::Dither::kOrdered : rgb565pack::Dither::kNone;
  options.hard_edge_threshold = static_cast<unsigned>(hard_edge_threshold);
  return Report(page, page->session.Begin(list, options));
}

EMSCRIPTEN_KEEPALIVE int page_fits(PageModule* page, const char* name, uint32_t width,
                                   uint32_t height) {
  return Report(page, page->session.Fits(name, width, height));
}

EMSCRIPTEN_KEEPALIVE int page_add(PageModule* page, uint32_t width, uint32_t height,
                                  const uint8_t* rgba) {
  return Report(page, page->session.AddPicture(width, height, rgba));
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
  page->text = rgb565pack::PicturesHeader(packer.names(), packer.constants());
  return page->text.c_str();
}

EMSCRIPTEN_KEEPALIVE int page_preview(PageModule* page, uint32_t index, uint8_t* rgba) {
  return Report(page, page->session.Preview(index, rgba));
}

EMSCRIPTEN_KEEPALIVE int page_natural_less(const char* left, const char* right) {
  return rgb565pack::NaturalLess(left, right) ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE const char* page_colour_note(PageModule* page, const uint8_t* bytes,
                                                  uint32_t length) {
  page->text = rgb565pack::ColourNote(bytes, length);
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
