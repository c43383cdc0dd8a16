/*
 * Writes the C source as a stream, holding at most one unfinished line of text in memory. The
 * constructor writes everything up to the opening brace of the pixel array, AddPixelBytes fills
 * that array in blocks of whatever size, and Finish, called once and last, closes it and adds the
 * table and the lengths. The count and the partial line carry over from one call to the next.
 */
#include "display_data/c_source.h"

namespace rgb565pack {
namespace {

constexpr size_t kBytesPerLine = 16;

// Ends inside the pixel array's initializer and leaves extern "C" open; EndArray and Finish close
// them. The extern declarations must come first: in C++ a const array without one has internal
// linkage, and other files could not link to it.
constexpr char kHead[] =
    "#include <stdint.h>\n"
    "\n"
    "#if defined(__AVR__)\n"
    "#include <avr/pgmspace.h>\n"
    "#define RGB565PACK_IN_FLASH PROGMEM\n"
    "#else\n"
    "#define RGB565PACK_IN_FLASH\n"
    "#endif\n"
    "#if defined(__GNUC__)\n"
    "#define RGB565PACK_ALIGNED __attribute__((aligned(4)))\n"
    "#elif defined(_MSC_VER)\n"
    "#define RGB565PACK_ALIGNED __declspec(align(4))\n"
    "#elif defined(__cplusplus) && __cplusplus >= 201103L\n"
    "#define RGB565PACK_ALIGNED alignas(4)\n"
    "#elif defined(__STDC_VERSION__) && __STDC_VERSION__ >= 201112L\n"
    "#define RGB565PACK_ALIGNED _Alignas(4)\n"
    "#else\n"
    "#define RGB565PACK_ALIGNED\n"
    "#endif\n"
    "\n"
    "#ifdef __cplusplus\n"
    "extern \"C\" {\n"
    "#endif\n"
    "extern const uint8_t rgb565pack_table_bin[] RGB565PACK_IN_FLASH;\n"
    "extern const uint8_t rgb565pack_bmpdata_bin[] RGB565PACK_IN_FLASH;\n"
    "extern const uint32_t rgb565pack_table_bin_size;\n"
    "extern const uint32_t rgb565pack_bmpdata_bin_size;\n"
    "\n"
    "RGB565PACK_ALIGNED const uint8_t rgb565pack_bmpdata_bin[] RGB565PACK_IN_FLASH = {\n";

void Append(OutputFile* file, const std::string& text) {
  (void)file->Write(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

}  // namespace

CSourceWriter::CSourceWriter(OutputFile* file, ByteOrder order) : file_(file) {
  Append(file_, std::string("/* TABLE.BIN and BMPDATA.BIN as C arrays, written by rgb565pack: the\n"
                            " * pictures of pictures.h, their pixels ") +
                    (order == ByteOrder::kHighFirst ? "high" : "low") +
                    " byte first. Read them with the\n"
                    " * display reader through a memory source (rgb565pack_reader.h); on "
                    "AVR they\n"
                    " * are in flash (PROGMEM): read them there with memcpy_P. */\n" +
                    kHead);
  // Sixteen bytes of five characters and a newline make 81.
  line_.reserve(kBytesPerLine * 5 + 1);
}

void CSourceWriter::AddBytes(const uint8_t* bytes, size_t count) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  // Whole lines are written as they fill; the last, short one at the end.
  for (size_t i = 0; i < count; ++i) {
    // 0x1F gives the digits 1 and F. There is no terminating zero, hence the append by length.
    const char hex[5] = {'0', 'x', kDigits[bytes[i] >> 4], kDigits[bytes[i] & 15], ','};
    line_.append(hex, sizeof hex);
    // Counts over the whole array, not the call: after blocks of 10 and 10 bytes, one line of 16
    // is out and 4 bytes wait in line_.
    if (++in_array_ % kBytesPerLine == 0) {
      line_ += '\n';
      Append(file_, line_);
      line_.clear();
    }
  }
}

void CSourceWriter::AddPixelBytes(const uint8_t* bytes, size_t count) { AddBytes(bytes, count); }

void CSourceWriter::EndArray() {
  // The filler is not counted in in_array_, so the length written for an empty array stays 0.
  if (in_array_ == 0) line_ += "0x00,";  // C has no empty arrays
  if (!line_.empty()) line_ += '\n';
  Append(file_, line_ + "};\n");
  line_.clear();
}

void CSourceWriter::Finish(const uint8_t* table, size_t table_bytes) {
  // Saved before the count is reset for the table.
  const uint64_t pixel_bytes = in_array_;
  EndArray();
  Append(file_,
         "\nRGB565PACK_ALIGNED const uint8_t rgb565pack_table_bin[] RGB565PACK_IN_FLASH = {\n");
  // Without this, 20 pixel bytes would make the table's first line break after 12.
  in_array_ = 0;
  AddBytes(table, table_bytes);
  EndArray();
  Append(file_, "\nconst uint32_t rgb565pack_table_bin_size = " + std::to_string(table_bytes) +
                    "UL;\nconst uint32_t rgb565pack_bmpdata_bin_size = " +
                    std::to_string(pixel_bytes) + "UL;\n#ifdef __cplusplus\n}\n#endif\n");
}

}  // namespace rgb565pack
