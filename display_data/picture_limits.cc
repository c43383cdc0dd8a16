/*
 * Turns the figures a caller already has for a picture or a pair into Ok or a TooLarge status that
 * carries the finished message. The checks share no state and do not call one another, so they can
 * run in any order. Each limit is inclusive: a value equal to it passes.
 */
#include "display_data/picture_limits.h"

#include <cstdio>

namespace rgb565pack {
namespace {

std::string SizeText(uint32_t width, uint32_t height) {
  return std::to_string(width) + " x " + std::to_string(height);
}

// Millions of pixels, to a tenth: "144.0".
std::string Megapixels(double pixels) {
  // The product of two 32-bit sides is below 1.9e19, so at most 14 digits, the point and one
  // decimal are written, well within 32 bytes.
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", pixels / 1e6);
  return text;
}

}  // namespace

Status CheckSides(const std::string& picture, uint32_t width, uint32_t height) {
  if (width <= kMostSide && height <= kMostSide) return Status::Ok();
  return Status::TooLarge(picture + " is " + SizeText(width, height) +
                          " pixels: a picture can be at most " + std::to_string(kMostSide) +
                          " on a side");
}

Status CheckStart(const std::string& picture, uint64_t offset) {
  if (offset <= kMost32BitBytes) return Status::Ok();
  return Status::TooLarge("cannot place " + picture + ": its pixels would start at byte " +
                          std::to_string(offset) +
                          " of BMPDATA.BIN, past the 4 GiB that TABLE.BIN's 32-bit offset can "
                          "hold");
}

// Tests nothing itself: the caller decides whether the pair ends past the limit and which picture
// is the first affected.
std::string PastFourGibibytesWarning(const std::string& first_past) {
  return "warning: BMPDATA.BIN ends past byte " + std::to_string(kMost32BitBytes) +
         " (4 GiB - 1) from " + first_past +
         " on: 32-bit readers, rgb565pack_reader among them, cannot read this pair";
}

Status CheckPictureCount(size_t count, const std::string& first_left_out) {
  if (count <= kMostPictures) return Status::Ok();
  return Status::TooLarge(std::to_string(count) + " pictures: at most " +
                          std::to_string(kMostPictures) +
                          " fit in TABLE.BIN; the first left out would be " + first_left_out);
}

// Without a `past` function the message falls back to a plain one, since calling an empty
// std::function throws.
Status CheckPixelCap(const PixelCap& cap, const std::string& picture, uint64_t bytes) {
  if (cap.most_bytes == PixelCap::kNone || bytes <= cap.most_bytes) return Status::Ok();
  return Status::TooLarge(cap.past ? cap.past(picture, bytes)
                                   : picture + " would take the pixels past " +
                                         std::to_string(cap.most_bytes) + " bytes");
}

Status CheckWholeDecode(const std::string& picture, uint32_t width, uint32_t height,
                        const WholeDecode& whole) {
  // Returning here also keeps a `bytes` of 0 from reaching the division below. The limit in pixels
  // scales this picture's own bytes per pixel: 12000 x 12000 at 576000000 bytes gives 144000000 *
  // 41943040 / 576000000, shown as 10.5.
  if (whole.bytes <= kMostWholeDecodeBytes) return Status::Ok();
  const double pixels = double(width) * height;
  const double most = pixels * double(kMostWholeDecodeBytes) / double(whole.bytes);
  return Status::TooLarge(picture + " is " + whole.kind + " of " + SizeText(width, height) + " (" +
                          Megapixels(pixels) + " Mpx), larger than the " + Megapixels(most) +
                          " Mpx that rgb565pack decodes whole: " + whole.way_out);
}

}  // namespace rgb565pack
