// The I/O floor of a run: the file work that a run must do, and no
// conversion. It opens the same files the same way, reads every picture through
// the same reader in blocks of 512 KiB, hands the pixel data file 256 KiB
// writes (of two thirds of the bytes read: 2 bytes per 3-byte pixel, taken from
// the output buffer as it stands), writes the table, and cuts the file at the
// end. The block sizes are fixed here, whatever rgb565pack uses, so that the
// floor stays put while rgb565pack changes. The benchmark times rgb565pack
// against it in the same run: pack/floor is what everything but that I/O costs.
//   copy_floor OUTPUT_FOLDER   (run in a working directory; writes
//                               OUTPUT_FOLDER/TABLE.BIN and BMPDATA.BIN)
#include <cstdio>
#include <string>

#include "bitmap_input/bmp_pixel_reader.h"
#include "display_data/table_entry.h"
#include "files/output_file.h"
#include "program/working_folder.h"

int main(int argc, char** argv) {
  using namespace rgb565pack;
  if (argc != 2) {
    std::fprintf(stderr, "usage: copy_floor OUTPUT_FOLDER\n");
    return 2;
  }
  const std::string output = std::string(".") + kPathSeparator + argv[1] + kPathSeparator;
  OutputFile table(4 * 1024), pixel_data(256 * 1024);
  bool ok = table.Open(output + kTableName, OutputFile::Mode::kWriteOver).ok() &&
            pixel_data.Open(output + kPixelDataName, OutputFile::Mode::kWriteOver).ok() &&
            table.EmptyNow().ok();
  BmpPixelReader picture(512 * 1024);
  for (unsigned number = 0; ok && number <= kLastPictureNumber; ++number) {
    if (!picture.Open(PicturePath(".", number)).ok()) break;
    const auto entry =
        EncodeTableEntry({static_cast<uint16_t>(number), picture.xsize(), picture.ysize(), 0});
    ok = table.Write(entry.data(), entry.size()).ok();
    for (unsigned row = 0; ok && row < picture.ysize(); ++row) {
      const uint8_t* pixels = nullptr;
      ok = picture.NextRow(&pixels).ok();
      for (size_t left = 2 * size_t{picture.xsize()}; ok && left > 0;) {
        size_t room = 0;
        ok = pixel_data.Reserve(left, &room) != nullptr;
        pixel_data.MarkFilled(room);
        left -= room;
      }
    }
  }
  picture.Close();
  ok = table.Close().ok() && ok;
  ok = pixel_data.Close().ok() && ok;
  return ok ? 0 : 2;
}
