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

// Reads the file's first `count` bytes into `head`, from where it has them.
Status ReadHead(FileSystem& files, const File& file, size_t count, std::vector<uint8_t>* head) {
  size_t have = head->size();
  head->resize(count);
  while (have < count) {
    size_t got = 0;
    Status read = files.ReadAt(file, have, head->data() + have, count - have, &got);
    if (!read.ok()) return read;
    if (got == 0) break;
    have += got;
  }
  head->resize(have);
  return Status::Ok();
}

// The Debian package that adds `library` to a build, as cmake/picture_decoders.cmake
// defines it; on Windows, where Debian's packages do not apply, nothing.
[[maybe_unused]] std::string PackageHint([[maybe_unused]] const char* package) {
#if defined(_WIN32)
  return "";
#else
  return "; build it again with Debian's " + std::string(package) + " installed";
#endif
}

[[maybe_unused]] Status BuiltWithout(const PictureFile& file, const char* library,
                                     const char* package) {
  return Status::Inconsistent("cannot read " + file.name() + ": this rgb565pack reads no " +
                              PictureFormatName(file.header().format) +
                              " pictures (it was built without " + library + PackageHint(package) +
                              ")");
}

Status Open(std::unique_ptr<PictureFile> file, const std::vector<uint8_t>& head,
            std::unique_ptr<PictureReader>* reader) {
  switch (file->header().format) {
    case PictureFormat::kPng:
#if defined(RGB565PACK_WITH_LIBPNG)
      return OpenPngWithLibpng(std::move(file), reader);
#elif defined(RGB565PACK_WITH_STB_IMAGE)
      return OpenWithStbImage(std::move(file), reader);
#else
      return BuiltWithout(*file, "libpng", RGB565PACK_PACKAGE_LIBPNG);
#endif
    case PictureFormat::kJpeg:
#if defined(RGB565PACK_WITH_LIBJPEG)
      return OpenJpegWithLibjpeg(std::move(file), reader);
#elif defined(RGB565PACK_WITH_STB_IMAGE)
      return OpenWithStbImage(std::move(file), reader);
#else
      return BuiltWithout(*file, "libjpeg", RGB565PACK_PACKAGE_LIBJPEG);
#endif
    case PictureFormat::kGif:
#if defined(RGB565PACK_WITH_GIFLIB)
      return OpenGifWithGiflib(std::move(file), reader);
#elif defined(RGB565PACK_WITH_STB_IMAGE)
      return OpenWithStbImage(std::move(file), reader);
#else
      return BuiltWithout(*file, "giflib", RGB565PACK_PACKAGE_GIFLIB);
#endif
    case PictureFormat::kWebp:
#if defined(RGB565PACK_WITH_LIBWEBP)
      return OpenWebpWithLibwebp(std::move(file), reader);
#else
      return BuiltWithout(*file, "libwebp", RGB565PACK_PACKAGE_LIBWEBP);
#endif
    case PictureFormat::kBmp:
      if (HasServedLayout(*file, head.data(), head.size())) {
        return OpenServedBmp(std::move(file), reader);
      }
#if defined(RGB565PACK_WITH_STB_IMAGE)
      return OpenWithStbImage(std::move(file), reader);
#else
      return Status::Inconsistent(
          "cannot read " + file->name() +
          ": this rgb565pack reads only BMP pictures of 24 bits a pixel, stored bottom-up "
          "without compression (it was built without stb_image, which reads the others" +
          PackageHint(RGB565PACK_PACKAGE_STB_IMAGE) + ")");
#endif
    case PictureFormat::kUnknown:
      break;
  }
  return file->Corrupt("unknown format");
}

}  // namespace

Status OpenPicture(FileSystem& files, const std::string& path,
                   std::unique_ptr<PictureReader>* reader) {
  try {
    File file;
    FileFacts facts;
    Status opened = files.OpenForReading(path, &file, &facts);
    if (!opened.ok()) return opened;
    std::vector<uint8_t> head;
    PictureHeader header;
    for (size_t wanted = static_cast<size_t>(std::min<uint64_t>(facts.length, kNoteBytes));;) {
      Status read = ReadHead(files, file, wanted, &head);
      if (!read.ok()) return read;
      // A file that ends sooner than its length said is as long as it reads.
      if (head.size() < wanted) facts.length = head.size();
      size_t more = 0;
      Status checked = ReadPictureHeader(PrintableName(path), head.data(), head.size(),
                                         facts.length, &header, &more);
      if (!checked.ok()) return checked;
      if (more == 0) break;
      wanted = more;
    }
    std::string note = ColourNote(head.data(), std::min(head.size(), kNoteBytes));
    auto picture = std::make_unique<PictureFile>(files, std::move(file), facts.length, header,
                                                 std::move(note));
    if (!picture->failure().ok()) return picture->failure();
    return Open(std::move(picture), head, reader);
  } catch (const std::bad_alloc&) {
    return Status::IoError("cannot read " + PrintableName(path) + ": out of memory");
  }
}

std::string PictureDecoders() {
  std::vector<std::string> formats;
#if defined(RGB565PACK_WITH_STB_IMAGE)
  const std::string stb = "stb_image";
#endif
#if defined(RGB565PACK_WITH_LIBPNG)
  formats.push_back("PNG (" + LibpngVersion() + ")");
#elif defined(RGB565PACK_WITH_STB_IMAGE)
  formats.push_back("PNG (" + stb + ")");
#endif
#if defined(RGB565PACK_WITH_LIBJPEG)
  formats.push_back("JPEG (" + LibjpegVersion() + ")");
#elif defined(RGB565PACK_WITH_STB_IMAGE)
  formats.push_back("JPEG (" + stb + ")");
#endif
#if defined(RGB565PACK_WITH_GIFLIB)
  formats.push_back("GIF (" + GiflibVersion() + ")");
#elif defined(RGB565PACK_WITH_STB_IMAGE)
  formats.push_back("GIF (" + stb + ")");
#endif
#if defined(RGB565PACK_WITH_LIBWEBP)
  formats.push_back("WebP (" + LibwebpVersion() + ")");
#endif
#if defined(RGB565PACK_WITH_STB_IMAGE)
  formats.push_back("BMP (24-bit bottom-up; other kinds with " + stb + ")");
#else
  formats.push_back("BMP (24-bit bottom-up)");
#endif
  std::string list;
  for (const std::string& format : formats) list += (list.empty() ? "" : ", ") + format;
  return list;
}

}  // namespace rgb565pack
