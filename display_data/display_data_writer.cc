#include "display_data/display_data_writer.h"

#include "display_data/rgb565.h"
#include "files/little_endian.h"

namespace rgb565pack {
namespace {

constexpr size_t kTableBufferBytes = 4 * 1024;
constexpr size_t kPixelDataBufferBytes = 256 * 1024;

}  // namespace

std::array<uint8_t, kTableEntryBytes> EncodeTableEntry(const TableEntry& entry) {
  std::array<uint8_t, kTableEntryBytes> bytes{};  // the reserved bytes stay zero
  PutLittleEndian(&bytes[0], entry.number, 2);
  PutLittleEndian(&bytes[2], entry.xsize, 2);
  PutLittleEndian(&bytes[4], entry.ysize, 2);
  PutLittleEndian(&bytes[6], entry.offset, 4);
  return bytes;
}

DecodedTableEntry DecodeTableEntry(const uint8_t* bytes) {
  DecodedTableEntry entry;
  entry.fields.number = static_cast<uint16_t>(GetLittleEndian(&bytes[0], 2));
  entry.fields.xsize = static_cast<uint16_t>(GetLittleEndian(&bytes[2], 2));
  entry.fields.ysize = static_cast<uint16_t>(GetLittleEndian(&bytes[4], 2));
  entry.fields.offset = GetLittleEndian(&bytes[6], 4);
  for (size_t i = 0; i < kTableReservedBytes; ++i) entry.reserved[i] = bytes[10 + i];
  return entry;
}

DisplayDataWriter::DisplayDataWriter()
    : table_file_(kTableBufferBytes), pixel_data_file_(kPixelDataBufferBytes) {}

Status DisplayDataWriter::Open(const std::string& table_path, const std::string& pixel_data_path) {
  if (Status table = table_file_.Open(table_path); !table.ok()) return table;
  if (Status pixel_data = pixel_data_file_.Open(pixel_data_path); !pixel_data.ok()) {
    table_file_.Abandon();
    return pixel_data;
  }
  // BMPDATA.BIN is large and usually rewritten with much the same length, so
  // it is only cut when it closes.
  return table_file_.EmptyNow();
}

Status DisplayDataWriter::AppendTableEntry(const TableEntry& entry) {
  const auto bytes = EncodeTableEntry(entry);
  return table_file_.Write(bytes.data(), bytes.size());
}

Status DisplayDataWriter::AppendPixels(const uint8_t* bgr, size_t pixel_count) {
  while (pixel_count > 0) {
    size_t room = 0;
    uint8_t* out = pixel_data_file_.Reserve(2 * pixel_count, &room);
    if (out == nullptr) break;
    // The buffer's size is even and only whole pixels go into it, so the room is
    // always a whole number of pixels.
    const size_t pixels = room / 2;
    ConvertPixelsToRgb565(bgr, pixels, out);
    pixel_data_file_.Commit(2 * pixels);
    bgr += 3 * pixels;
    pixel_count -= pixels;
  }
  return pixel_data_file_.status();
}

Status DisplayDataWriter::Close() {
  Status table = table_file_.Close();
  Status pixel_data = pixel_data_file_.Close();
  return table.ok() ? pixel_data : table;
}

}  // namespace rgb565pack
