// The limits of what rgb565pack and the page pack, each checked and worded
// here once: the numbered series, picture mode, PicturePacker and the page
// all call these, so that a limit and its message cannot drift apart.
// - a side of at most 65535 pixels (TABLE.BIN's 16-bit sides);
// - every picture starting where TABLE.BIN's 32-bit offset can say (a pair
//   may end past 4 GiB, with a warning, but nothing may start there);
// - at most kMostPictures pictures (table_entry.h);
// - a cap of the caller's on BMPDATA.BIN, with the caller's own words (the
//   page's heap);
// - the memory that one picture may take where its library must hold the
//   whole of it to decode it (an interlaced PNG, a progressive JPEG, a WebP).
// Each check gives Ok, or a TooLarge status whose message names the picture
// as it is given and, where there is one, the way out.
#ifndef RGB565PACK_DISPLAY_DATA_PICTURE_LIMITS_H_
#define RGB565PACK_DISPLAY_DATA_PICTURE_LIMITS_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "display_data/table_entry.h"
#include "files/status.h"

namespace rgb565pack {

constexpr uint32_t kMostSide = 65535;

// "NAME is 65536 x 1 pixels: a picture can be at most 65535 on a side".
Status CheckSides(const std::string& picture, uint32_t width, uint32_t height);

// Whether `picture` can start at byte `offset` of BMPDATA.BIN: at most
// kMost32BitBytes, which TABLE.BIN's offset holds.
Status CheckStart(const std::string& picture, uint64_t offset);
// The warning for a pair whose BMPDATA.BIN ends past kMost32BitBytes, from the
// picture `first_past` on ("./BMP_FILE/003.bmp", "picture 003").
std::string PastFourGibibytesWarning(const std::string& first_past);

// Whether `count` pictures fit in TABLE.BIN; `first_left_out` names the
// first past kMostPictures.
Status CheckPictureCount(size_t count, const std::string& first_left_out);

// A caller's cap on BMPDATA.BIN: the most bytes, and the caller's words for
// a picture with which the pixels would pass it.
struct PixelCap {
  static constexpr uint64_t kNone = UINT64_MAX;
  uint64_t most_bytes = kNone;
  std::function<std::string(const std::string& picture, uint64_t bytes)> past;
};
// Whether `picture` can join with the pixels taking `bytes` with it.
Status CheckPixelCap(const PixelCap& cap, const std::string& picture, uint64_t bytes);

// The most memory that one picture may take to decode where its library
// holds the whole of it; a run decodes at most this much at once, on all its
// workers together, which keeps a run's peak under 64 MiB.
constexpr uint64_t kMostWholeDecodeBytes = uint64_t{40} << 20;
// A picture that its library decodes whole, as its header describes it.
struct WholeDecode {
  std::string kind;     // "an interlaced PNG"
  uint64_t bytes = 0;   // what decoding it holds at once
  std::string way_out;  // "save it without interlacing"
};
// Whether `picture`, of `width` x `height`, can be decoded whole in
// kMostWholeDecodeBytes: "NAME is an interlaced PNG of 12000 x 12000 (144.0
// Mpx), larger than the 10.5 Mpx that rgb565pack decodes whole: save it
// without interlacing" (the limit in pixels is that of pictures like it).
Status CheckWholeDecode(const std::string& picture, uint32_t width, uint32_t height,
                        const WholeDecode& whole);

}  // namespace rgb565pack

#endif  // RGB565PACK_DISPLAY_DATA_PICTURE_LIMITS_H_
