// The tool's fixed paths, relative to the working directory. Windows spells them
// with backslashes, every other host with slashes; this is the only place where
// the tool depends on the platform's path form.
#ifndef RGB565PACK_CONVERSION_RUN_PATHS_H_
#define RGB565PACK_CONVERSION_RUN_PATHS_H_

namespace rgb565pack {

#if defined(_WIN32)
#define RGB565PACK_SEPARATOR "\\"
#else
#define RGB565PACK_SEPARATOR "/"
#endif

constexpr char kPathSeparator[] = RGB565PACK_SEPARATOR;

// A printf format taking the picture number, 0 to 999.
constexpr char kPicturePathFormat[] =
    "." RGB565PACK_SEPARATOR "BMP_FILE" RGB565PACK_SEPARATOR "%03u.bmp";
constexpr char kTablePath[] = "." RGB565PACK_SEPARATOR "BMP_DATA" RGB565PACK_SEPARATOR "TABLE.BIN";
constexpr char kPixelDataPath[] =
    "." RGB565PACK_SEPARATOR "BMP_DATA" RGB565PACK_SEPARATOR "BMPDATA.BIN";

#undef RGB565PACK_SEPARATOR

}  // namespace rgb565pack

#endif  // RGB565PACK_CONVERSION_RUN_PATHS_H_
