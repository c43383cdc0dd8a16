// The pair as C source: one C file that defines TABLE.BIN and BMPDATA.BIN as
// const arrays, for firmware builds that cannot run rgb565pack or read files
// (the Arduino IDE, PlatformIO, vendor IDEs). The display reader reads them
// through a memory source, as it reads a pair mapped from flash.
//
// What the file defines, with C linkage (also when compiled as C++):
//   const uint8_t rgb565pack_table_bin[];      TABLE.BIN's bytes
//   const uint8_t rgb565pack_bmpdata_bin[];    BMPDATA.BIN's bytes
//   const uint32_t rgb565pack_table_bin_size;  their lengths
//   const uint32_t rgb565pack_bmpdata_bin_size;
// pictures.h declares them (picture_names.h). Both arrays are aligned to 4
// bytes (GCC and Clang, C11, C++11, MSVC), so that DMA can take the pixels
// where they lie. On AVR they are PROGMEM (in flash, not copied to RAM):
// read them there with memcpy_P or pgm_read_byte. An empty BMPDATA.BIN is
// one zero byte, with a size of 0, since C has no empty arrays.
//
// The bytes are written in hex, 16 to a line of fixed width ("0x1F,0x00,...",
// 80 characters), so that a diff of two packs shows which rows changed and
// compilers take a 4 MB pair quickly. It compiles warning-free as C99 and
// C++ with -Wall -Wextra -Wpedantic on gcc, clang and arm-none-eabi-gcc.
//
// BMPDATA.BIN's bytes are given as they are written, TABLE.BIN's at the end;
// the text goes to an OutputFile, which keeps its first failure.
#ifndef RGB565PACK_DISPLAY_DATA_C_SOURCE_H_
#define RGB565PACK_DISPLAY_DATA_C_SOURCE_H_

#include <cstddef>
#include <cstdint>
#include <string>

#include "display_data/byte_order.h"
#include "files/output_file.h"

namespace rgb565pack {

class CSourceWriter {
 public:
  // Writes the file's head into `file` (opened), naming the pixels' order.
  CSourceWriter(OutputFile* file, ByteOrder order);
  // The next bytes of BMPDATA.BIN.
  void AddPixelBytes(const uint8_t* bytes, size_t count);
  // Ends BMPDATA.BIN's array and writes TABLE.BIN's and the lengths.
  void Finish(const uint8_t* table, size_t table_bytes);

 private:
  void AddBytes(const uint8_t* bytes, size_t count);
  void EndArray();

  OutputFile* file_;
  uint64_t in_array_ = 0;  // bytes of the array being written
  std::string line_;
};

}  // namespace rgb565pack

#endif  // RGB565PACK_DISPLAY_DATA_C_SOURCE_H_
