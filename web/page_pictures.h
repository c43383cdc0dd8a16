// PagePictures: the pictures that the page decodes, with rgb565pack's own
// decoders (OpenPicture), so that the page reads every picture as the command
// line does: the same pixels, the same refusals in the same words, and rows
// decoded as they are asked for, so that a large picture is read a band at a
// time. The page puts each file in a folder of the module's file system,
// under the name that its list shows (a WebAssembly worker mounts the
// browser's File there, which is read as it is asked for); messages name the
// file by that name alone.
// Each opened picture has a number until it is closed; a failure (from its
// header, its decoding, a read) comes back as a Status, after which the
// picture gives no more rows and only Close is left to do.
#ifndef RGB565PACK_WEB_PAGE_PICTURES_H_
#define RGB565PACK_WEB_PAGE_PICTURES_H_

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "files/file_system.h"
#include "files/status.h"
#include "picture_input/picture_reader.h"

namespace rgb565pack {

class PagePictures {
 public:
  explicit PagePictures(FileSystem& files = RealFileSystem()) : files_(files) {}

  // Opens `folder`/`name`: its number, width and height.
  Status Open(const std::string& folder, const std::string& name, uint32_t* number, uint32_t* width,
              uint32_t* height);
  // The next `rows` rows of picture `number`, 4 * width bytes each, into
  // `rgba`; at most as many rows as the picture has left.
  Status ReadRows(uint32_t number, uint8_t* rgba, uint32_t rows);
  // Lets the picture go: its decoder and its file. A number not open is
  // ignored.
  void Close(uint32_t number);
  size_t open_count() const { return open_.size(); }

 private:
  struct Opened {
    std::unique_ptr<FileSystem> files;  // the folder's, which the reader reads through
    std::unique_ptr<PictureReader> reader;
    uint32_t rows_left = 0;
  };

  FileSystem& files_;
  std::map<uint32_t, Opened> open_;
  uint32_t next_number_ = 1;
};

}  // namespace rgb565pack

#endif  // RGB565PACK_WEB_PAGE_PICTURES_H_
