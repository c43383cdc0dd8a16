// The working folder's layout, which both programs share: pictures in
// BMP_FILE/000.bmp to 999.bmp, the display data in BMP_DATA/TABLE.BIN and
// BMP_DATA/BMPDATA.BIN, and rgb565unpack's previews in BMP_PREVIEW. Names are
// matched letter for letter; files/path.h says how the host spells paths.
#ifndef RGB565PACK_PROGRAM_WORKING_FOLDER_H_
#define RGB565PACK_PROGRAM_WORKING_FOLDER_H_

#include <string>

#include "display_data/file_names.h"
#include "display_data/table_entry.h"
#include "files/path.h"

namespace rgb565pack {

constexpr unsigned kLastPictureNumber = kMostPictures - 1;

constexpr char kPictureFolder[] = "BMP_FILE";
constexpr char kDataFolder[] = "BMP_DATA";
constexpr char kPreviewFolder[] = "BMP_PREVIEW";

// "NNN.bmp", the file name of picture `number` (0 to 999), in BMP_FILE and in
// BMP_PREVIEW alike.
std::string PictureName(unsigned number);

// The paths inside working folder `folder` (".", or any other path).
std::string InFolder(const std::string& folder, const char* subfolder);
std::string InFolder(const std::string& folder, const char* subfolder, const std::string& name);
inline std::string PicturePath(const std::string& folder, unsigned number) {
  return InFolder(folder, kPictureFolder, PictureName(number));
}
inline std::string TablePath(const std::string& folder) {
  return InFolder(folder, kDataFolder, kTableName);
}
inline std::string PixelDataPath(const std::string& folder) {
  return InFolder(folder, kDataFolder, kPixelDataName);
}

}  // namespace rgb565pack

#endif  // RGB565PACK_PROGRAM_WORKING_FOLDER_H_
