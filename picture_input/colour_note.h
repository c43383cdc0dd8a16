// Whether a picture file says its stored pixels are not plain sRGB: a PNG with
// an ICC profile (iCCP) or a gamma other than sRGB's (gAMA other than 45455),
// a JPEG with an ICC profile (APP2 "ICC_PROFILE"), a WebP with one (ICCP).
// The page uses the stored pixels as they are, as the command line does, and
// says so beside such a picture. Only the file's first bytes are looked at.
#ifndef RGB565PACK_PICTURE_INPUT_COLOUR_NOTE_H_
#define RGB565PACK_PICTURE_INPUT_COLOUR_NOTE_H_

#include <cstddef>
#include <cstdint>
#include <string>

namespace rgb565pack {

// Empty for a plain picture; else what it carries, in words for a note
// ("an ICC colour profile", "a gamma of 1.00000, not sRGB's").
std::string ColourNote(const uint8_t* bytes, size_t length);

}  // namespace rgb565pack

#endif  // RGB565PACK_PICTURE_INPUT_COLOUR_NOTE_H_
