// WebP through libwebp, read whole: lossy (VP8) and lossless (VP8L), with or
// without alpha, decoded as Chromium decodes them, straight RGBA with
// libwebp's default options (fancy upsampling, no dithering); of an animation,
// the first frame on a transparent canvas (libwebpdemux). An EXIF chunk does
// not turn a WebP in Chromium, so it is not applied here either.
// libwebp's NOT_ENOUGH_DATA (and an incremental decoder's SUSPENDED at the
// end of the data) is a file cut short; its BITSTREAM_ERROR, corrupt.
#include <webp/decode.h>
#include <webp/demux.h>

#include <cstring>
#include <utility>
#include <vector>

#include "picture_input/decoded_picture.h"
#include "picture_input/format_decoders.h"

namespace rgb565pack {
namespace {

Status FailureOf(const PictureFile& file, VP8StatusCode status) {
  switch (status) {
    case VP8_STATUS_NOT_ENOUGH_DATA:
    case VP8_STATUS_SUSPENDED:  // an incremental decoder at the end of the data
      return file.CutShort();
    case VP8_STATUS_OUT_OF_MEMORY:
      return file.TooLarge();
    case VP8_STATUS_UNSUPPORTED_FEATURE:
      return file.Corrupt("it uses a feature that libwebp does not know");
    case VP8_STATUS_BITSTREAM_ERROR:
      return file.Corrupt("its data is corrupt (libwebp: bitstream error)");
    default:
      return file.Corrupt("libwebp status " + std::to_string(static_cast<int>(status)));
  }
}

Status DecodeStill(const PictureFile& file, const std::vector<uint8_t>& bytes,
                   DecodedPicture* picture) {
  WebPDecoderConfig config;
  if (!WebPInitDecoderConfig(&config)) return file.Corrupt("libwebp is not the one built against");
  // libwebp writes straight into the picture's own pixels, so no copy follows. The rows are
  // packed: a picture 100 wide and 50 high has a stride of 400 bytes and a size of 20000.
  config.output.colorspace = MODE_RGBA;
  config.output.is_external_memory = 1;
  config.output.u.RGBA.rgba = picture->pixels();
  config.output.u.RGBA.stride = static_cast<int>(4 * picture->stored_width());
  config.output.u.RGBA.size = size_t{4} * picture->stored_width() * picture->stored_height();
  const VP8StatusCode status = WebPDecode(bytes.data(), bytes.size(), &config);
  // With external memory this leaves the picture's pixels alone. It comes before the status test
  // so that both outcomes pass through it, and config.input stays readable below.
  WebPFreeDecBuffer(&config.output);
  if (status != VP8_STATUS_OK) return FailureOf(file, status);
  // A frame wider or taller than the picture already fails in WebPDecode, since the stride or size
  // given is too small for it. A smaller one decodes without error and leaves part of the buffer
  // unwritten, so it is refused here.
  if (static_cast<uint32_t>(config.input.width) != picture->stored_width() ||
      static_cast<uint32_t>(config.input.height) != picture->stored_height()) {
    return file.Corrupt("its frame is not the size its header gave");
  }
  return Status::Ok();
}

Status DecodeFirstFrame(const PictureFile& file, const std::vector<uint8_t>& bytes,
                        DecodedPicture* picture) {
  WebPAnimDecoderOptions options;
  if (!WebPAnimDecoderOptionsInit(&options)) {
    return file.Corrupt("libwebp is not the one built against");
  }
  options.color_mode = MODE_RGBA;
  options.use_threads = 0;
  const WebPData data = {bytes.data(), bytes.size()};
  WebPAnimDecoder* decoder = WebPAnimDecoderNew(&data, &options);
  if (decoder == nullptr) {
    // The demuxer takes only whole files; read in part, it tells a file
    // that ends early from one that is wrong.
    WebPDemuxState state = WEBP_DEMUX_PARSE_ERROR;
    WebPDemuxDelete(WebPDemuxPartial(&data, &state));
    if (state == WEBP_DEMUX_PARSING_HEADER || state == WEBP_DEMUX_PARSED_HEADER) {
      return file.CutShort();
    }
    return file.Corrupt("its animation cannot be read (libwebpdemux)");
  }
  WebPAnimInfo info;
  uint8_t* canvas = nullptr;
  int timestamp = 0;
  Status result;
  if (!WebPAnimDecoderGetInfo(decoder, &info) || info.canvas_width != picture->stored_width() ||
      info.canvas_height != picture->stored_height()) {
    result = file.Corrupt("its canvas is not the size its header gave");
  } else if (!WebPAnimDecoderGetNext(decoder, &canvas, &timestamp)) {
    result = file.Corrupt("its first frame cannot be decoded (libwebpdemux)");
  } else {
    std::memcpy(picture->pixels(), canvas,
                size_t{4} * picture->stored_width() * picture->stored_height());
  }
  WebPAnimDecoderDelete(decoder);
  return result;
}

}  // namespace

Status OpenWebpWithLibwebp(std::unique_ptr<PictureFile> file,
                           std::unique_ptr<PictureReader>* reader) {
  std::vector<uint8_t> bytes;
  if (!file->ReadRest(&bytes)) return file->failure();
  WebPBitstreamFeatures features;
  const VP8StatusCode status = WebPGetFeatures(bytes.data(), bytes.size(), &features);
  if (status != VP8_STATUS_OK) return FailureOf(*file, status);
  DecodedPicture picture;
  if (!picture.Allocate(*file)) return file->TooLarge();
  // WebPDecode does not take animated files, hence the two paths. Both fill the buffer allocated
  // above from the header's size, and the reader is set only once one has succeeded.
  Status decoded = features.has_animation ? DecodeFirstFrame(*file, bytes, &picture)
                                          : DecodeStill(*file, bytes, &picture);
  if (!decoded.ok()) return decoded;
  *reader = std::make_unique<DecodedPictureReader>(*file, std::move(picture));
  return Status::Ok();
}

std::string LibwebpVersion() {
  // The version is packed a byte to each part: 0x010203 gives "1.2.3".
  const int version = WebPGetDecoderVersion();
  return "libwebp " + std::to_string(version >> 16) + "." + std::to_string(version >> 8 & 0xFF) +
         "." + std::to_string(version & 0xFF);
}

}  // namespace rgb565pack
