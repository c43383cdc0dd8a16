// The names of the files that rgb565pack writes and firmware reads, in
// whatever folder they are written to.
#ifndef RGB565PACK_DISPLAY_DATA_FILE_NAMES_H_
#define RGB565PACK_DISPLAY_DATA_FILE_NAMES_H_

namespace rgb565pack {

constexpr char kTableName[] = "TABLE.BIN";
constexpr char kPixelDataName[] = "BMPDATA.BIN";
constexpr char kNamesTextName[] = "names.txt";
constexpr char kPicturesHeaderName[] = "pictures.h";
// Beside a pair whose pixels are high byte first, and only there (byte_order.h).
constexpr char kByteOrderMarkName[] = "byte_order.txt";
// Which file each picture was packed from (source_list.h); picture mode only.
constexpr char kSourcesName[] = "sources.txt";

}  // namespace rgb565pack

#endif  // RGB565PACK_DISPLAY_DATA_FILE_NAMES_H_
