#include "picture_input/picture_reader.h"

#include <algorithm>
#include <new>
#include <utility>
#include <vector>

#include "files/printable_name.h"
#include "picture_input/colour_note.h"
#include "picture_input/format_decoders.h"
#include "picture_input/picture_file.h"

namespace rgb565pack {
namespace {

constexpr size_t kNoteBytes = 64 * 1024;  // what ColourNote looks at, as the page does
// The first read of a file's head: most headers lie in it, and where one
// does not, ReadPictureHeader asks for more. Everything that ColourNote looks
// for lies before a picture's pixels, which is where a header read stops.
constexpr size_t kFirstHeadBytes = 1024;
constexpr size_t kBmpHeadBytes = 64;  // what HasServedLayout looks at, and more
constexpr uint64_t kRgbaBytes = 4;

// Reads the file's first `count` bytes into `head`, from where it has them.
Status ReadHead(FileSystem& files, const File& file, size_t count, std::vector<uint8_t>* head) {
  // Bytes already in `head` are kept: with 65536 there and a count of 100000, only the 34464 from
  // offset 65536 on are read.
  size_t have = head->size();
  head->resize(count);
  while (have < count) {
    size_t got = 0;
    Status read = files.ReadAt(file, have, head->data() + have, count - have, &got);
    if (!read.ok()) return read;
    // The file ended early; the resize below then drops the unfilled tail, so that the size of
    // `head` tells the caller how much was there.
    if (got == 0) break;
    have += got;
  }
  head->resize(have);
  return Status::Ok();
}

// Reads as many of the file's first bytes as its header needs into `head`,
// and the header; `*length` becomes what the file reads where it ends sooner
// than it said.
Status ReadHeader(FileSystem& files, const File& file, const std::string& path, uint64_t* length,
                  std::vector<uint8_t>* head, PictureHeader* header) {
  for (size_t wanted = static_cast<size_t>(std::min<uint64_t>(*length, kFirstHeadBytes));;) {
    Status read = ReadHead(files, file, wanted, head);
    if (!read.ok()) return read;
    if (head->size() < wanted) *length = head->size();
    size_t more = 0;
    Status checked =
        ReadPictureHeader(PrintableName(path), head->data(), head->size(), *length, header, &more);
    if (!checked.ok() || more == 0) return checked;
    wanted = more;
  }
}

// Whether `head`, of a BMP file of `file_length` bytes, has the served layout.
bool ServedBmp(const PictureHeader& header, uint64_t file_length,
               const std::vector<uint8_t>& head) {
  return header.format == PictureFormat::kBmp &&
         HasServedLayout(file_length, head.data(), head.size());
}

// What decoding a picture whole holds at once, beyond a few rows: the
// libraries' own buffers, and the picture as decoded where this program
// keeps it. Nothing for a picture read row by row.
WholeDecode WholeDecodeOf(const PictureHeader& header, uint64_t file_length,
                          const std::vector<uint8_t>& head) {
  const uint64_t pixels = uint64_t{header.width} * header.height;
  const char* const kTurnedWayOut = "save it turned as it is shown, without an EXIF orientation";
  const DecoderKind decoder = DecoderFor(header.format, ServedBmp(header, file_length, head));
  // stb_image holds the file, and the picture, in memory (and a PNG's rows).
  if (decoder == DecoderKind::kStbImage && header.format != PictureFormat::kBmp) {
    return {std::string("a ") + PictureFormatName(header.format), file_length + 9 * pixels,
            std::string("save it smaller (this rgb565pack decodes every ") +
                PictureFormatName(header.format) + " whole, with stb_image)"};
  }
  switch (header.format) {
    case PictureFormat::kPng:
      if (header.interlaced)
        return {"an interlaced PNG", kRgbaBytes * pixels, "save it without interlacing"};
      if (header.orientation != 1)
        return {"a PNG turned by its EXIF orientation", kRgbaBytes * pixels, kTurnedWayOut};
      return {};
    case PictureFormat::kJpeg: {
      const uint64_t turned = header.orientation != 1 ? kRgbaBytes * pixels : 0;
      if (header.progressive)
        return {"a progressive JPEG", header.coefficient_bytes + turned,
                "save it as a baseline JPEG"};
      if (turned != 0) return {"a JPEG turned by its EXIF orientation", turned, kTurnedWayOut};
      return {};
    }
    case PictureFormat::kGif:  // the first frame's indices, a byte a pixel at most
      if (header.interlaced) return {"an interlaced GIF", pixels, "save it without interlacing"};
      return {};
    case PictureFormat::kWebp:
      // libwebp takes the whole file, and decodes into a whole picture: a
      // lossless one holds as much again of its own; an animation, its
      // canvas and the frame before, and a copy of the first frame.
      if (header.animated) {
        return {"an animated WebP", file_length + 4 * kRgbaBytes * pixels,
                "save its first frame as a still picture"};
      }
      if (header.lossless) {
        return {"a lossless WebP", file_length + 2 * kRgbaBytes * pixels, "save it as a PNG"};
      }
      return {"a WebP", file_length + kRgbaBytes * pixels + (header.alpha ? pixels : 0),
              "save it as a PNG, or as a baseline JPEG"};
    case PictureFormat::kBmp:  // the served layout row by row; stb_image's, whole
      if (decoder == DecoderKind::kStbImage) {
        return {"a BMP of another layout than the served one", file_length + kRgbaBytes * pixels,
                "save it as a 24-bit BMP stored bottom-up"};
      }
      return {};
    case PictureFormat::kUnknown:
      break;
  }
  return {};
}

}  // namespace

Status ReadPictureHead(FileSystem& files, const std::string& path, PictureHead* head) {
  try {
    File file;
    FileFacts facts;
    Status opened = files.OpenForReading(path, &file, &facts);
    if (!opened.ok()) return opened;
    std::vector<uint8_t> bytes;
    PictureHeader header;
    uint64_t length = facts.length;
    Status read = ReadHeader(files, file, path, &length, &bytes, &header);
    if (!read.ok()) return read;
    head->header = header;
    head->length = length;
    head->changed = facts.changed;
    head->colour_note = ColourNote(bytes.data(), std::min(bytes.size(), kNoteBytes));
    head->whole = WholeDecodeOf(header, length, bytes);
    bytes.resize(std::min(bytes.size(), kFirstHeadBytes));
    head->first_bytes = std::move(bytes);
    return Status::Ok();
  } catch (const std::bad_alloc&) {
    return Status::IoError("cannot read " + PrintableName(path) + ": out of memory");
  }
}

Status OpenPicture(FileSystem& files, const std::string& path,
                   std::unique_ptr<PictureReader>* reader) {
  PictureHead head;
  if (Status read = ReadPictureHead(files, path, &head); !read.ok()) return read;
  return OpenPicture(files, path, head, reader);
}

Status OpenPicture(FileSystem& files, const std::string& path, const PictureHead& head,
                   std::unique_ptr<PictureReader>* reader) {
  try {
    const std::string name = PrintableName(path);
    if (Status fits = CheckWholeDecode(name, head.header.width, head.header.height, head.whole);
        !fits.ok()) {
      return fits;
    }
    File file;
    FileFacts facts;
    Status opened = files.OpenForReading(path, &file, &facts);
    if (!opened.ok()) return opened;
    // The first bytes read with the head are not read again, unless the file
    // has changed its length since. The served BMP layout is told from them.
    const bool same = facts.length == head.length;
    std::vector<uint8_t> first_bytes = same ? head.first_bytes : std::vector<uint8_t>();
    if (head.header.format == PictureFormat::kBmp && first_bytes.size() < kBmpHeadBytes) {
      if (Status read = ReadHead(files, file, kBmpHeadBytes, &first_bytes); !read.ok()) return read;
    }
    // A file cut shorter since its head was read is as long as it is now.
    const uint64_t length = std::min(facts.length, head.length);
    const bool served_bmp = ServedBmp(head.header, length, first_bytes);
    auto picture = std::make_unique<PictureFile>(files, std::move(file), length, head.header,
                                                 head.colour_note, std::move(first_bytes));
    if (!picture->failure().ok()) return picture->failure();
    return OpenWithDecoder(std::move(picture), served_bmp, reader);
  } catch (const std::bad_alloc&) {
    return Status::IoError("cannot read " + PrintableName(path) + ": out of memory");
  }
}

std::string PictureDecoders() {
  std::string list;
  for (const FormatDecoder& row : FormatDecoders()) {
    std::string decoder;
    if (row.format == PictureFormat::kBmp) {
      decoder = HasStbImage() ? "24-bit bottom-up; other kinds with stb_image" : "24-bit bottom-up";
    } else if (row.version != nullptr) {
      decoder = row.version();
    } else if (DecoderFor(row.format, false) == DecoderKind::kStbImage) {
      decoder = "stb_image";
    } else {
      continue;
    }
    list += (list.empty() ? "" : ", ") + std::string(PictureFormatName(row.format)) + " (" +
            decoder + ")";
  }
  return list;
}

}  // namespace rgb565pack
