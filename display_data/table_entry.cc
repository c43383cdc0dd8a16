/*
 * Converts a table entry between its fields and its 16 stored bytes, with encoder and decoder
 * using the same byte positions, so a change to one needs the same change in the other.
 */
#include "display_data/table_entry.h"

#include "files/little_endian.h"

namespace rgb565pack {

std::array<uint8_t, kTableEntryBytes> EncodeTableEntry(const TableEntry& entry) {
  std::array<uint8_t, kTableEntryBytes> bytes{};  // the reserved bytes stay zero
  PutLittleEndian(&bytes[0], entry.number, 2);
  PutLittleEndian(&bytes[2], entry.xsize, 2);
  PutLittleEndian(&bytes[4], entry.ysize, 2);
  PutLittleEndian(&bytes[6], entry.offset, 4);
  return bytes;
}

// Doesn't test the sizes: the caller decides that a side is 0.
std::string EmptyPictureNote(const std::string& picture, uint32_t xsize, uint32_t ysize) {
  return picture + " is " + std::to_string(xsize) + " x " + std::to_string(ysize) +
         ": it has no pixels, so its entry is in TABLE.BIN but nothing draws";
}

// Needs 16 readable bytes at `bytes`, and checks no values: nonzero reserved bytes are returned
// for the caller to judge.
DecodedTableEntry DecodeTableEntry(const uint8_t* bytes) {
  DecodedTableEntry entry;
  // Two bytes give at most 65535, so the cast loses nothing.
  entry.fields.number = static_cast<uint16_t>(GetLittleEndian(&bytes[0], 2));
  entry.fields.xsize = static_cast<uint16_t>(GetLittleEndian(&bytes[2], 2));
  entry.fields.ysize = static_cast<uint16_t>(GetLittleEndian(&bytes[4], 2));
  entry.fields.offset = GetLittleEndian(&bytes[6], 4);
  for (size_t i = 0; i < kTableReservedBytes; ++i) entry.reserved[i] = bytes[10 + i];
  return entry;
}

}  // namespace rgb565pack
