// One table of TABLE.BIN and BMPDATA.BIN pairs that are not as rgb565pack
// writes them, made from a good pair, for both checkers of a pair: the
// display reader's rgb565pack_open (which must refuse each with
// RGB565PACK_BAD_FILES) and rgb565unpack --check (which must refuse each with
// status 1 and the message given here). Run against both, so that the two
// cannot drift apart. The good pair must hold at least three pictures.
#ifndef RGB565PACK_TESTING_CORRUPT_PAIRS_H_
#define RGB565PACK_TESTING_CORRUPT_PAIRS_H_

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "display_data/table_entry.h"

namespace rgb565pack::testing {

struct CorruptPair {
  std::string what;
  std::vector<uint8_t> table, data;
  std::string message;  // rgb565unpack's, after "rgb565unpack: "
};

inline std::vector<CorruptPair> CorruptPairs(const std::vector<uint8_t>& table,
                                             const std::vector<uint8_t>& data) {
  using Bytes = std::vector<uint8_t>;
  const auto with = [](Bytes bytes, size_t at, uint8_t value) {
    bytes[at] = value;
    return bytes;
  };
  const auto entries = [](const std::vector<TableEntry>& fields) {
    Bytes bytes;
    for (const TableEntry& entry : fields) {
      const auto encoded = EncodeTableEntry(entry);
      bytes.insert(bytes.end(), encoded.begin(), encoded.end());
    }
    return bytes;
  };
  const std::string count = std::to_string(table.size() / kTableEntryBytes);
  const std::string length = std::to_string(data.size());
  const uint32_t third_offset = DecodeTableEntry(&table[2 * kTableEntryBytes]).fields.offset;
  Bytes wrong_offset = table;
  wrong_offset[2 * kTableEntryBytes + 6] ^= 0x7F;
  const uint32_t broken = DecodeTableEntry(&wrong_offset[2 * kTableEntryBytes]).fields.offset;
  std::vector<TableEntry> many;
  for (uint16_t number = 0; number < 1001; ++number) many.push_back({number, 0, 0, 0});
  // 2 x 46341 x 46341 passes 4 GiB: alone, and as the offset of a second
  // picture, which a 32-bit sum would wrap.
  const uint64_t huge_bytes = 2ull * 46341 * 46341;
  const std::vector<TableEntry> huge = {{0, 46341, 46341, 0},
                                        {1, 46341, 46341, static_cast<uint32_t>(huge_bytes)}};
  return {
      {"a cut table", Bytes(table.begin(), table.end() - 1), data,
       "TABLE.BIN is " + std::to_string(table.size() - 1) +
           " bytes long, not a multiple of 16: 15 bytes after the last whole entry"},
      {"a wrong number", with(table, 16, 5), data,
       "TABLE.BIN entry 1 (bytes 16-31): number is 5, expected 1"},
      {"a broken offset chain", wrong_offset, data,
       "TABLE.BIN entry 2 (bytes 32-47): offset is " + std::to_string(broken) + ", expected " +
           std::to_string(third_offset) +
           " (the sum of 2 x xsize x ysize over the pictures before it)"},
      {"a reserved byte set", with(table, 16 + 12, 7), data,
       "TABLE.BIN entry 1 (bytes 16-31): reserved byte 3 of 6 is 0x07, expected 0x00"},
      {"pixel data one byte short", table, Bytes(data.begin(), data.end() - 1),
       "BMPDATA.BIN is " + std::to_string(data.size() - 1) + " bytes long, expected " + length +
           " (the sum of 2 x xsize x ysize over the table's " + count + " pictures)"},
      // What a run killed midway could once leave: stale bytes past the new data.
      {"stale pixel data past the end", table,
       [&] {
         Bytes longer = data;
         longer.insert(longer.end(), 1000, 0x42);
         return longer;
       }(),
       "BMPDATA.BIN is " + std::to_string(data.size() + 1000) + " bytes long, expected " + length +
           " (the sum of 2 x xsize x ysize over the table's " + count + " pictures)"},
      // Each entry right, but more of them than rgb565pack ever writes.
      {"1001 entries", entries(many), Bytes(),
       "TABLE.BIN has 1001 entries, more than the 1000 that rgb565pack writes"},
      {"one picture past 4 GiB", entries({huge[0]}), Bytes(16),
       "BMPDATA.BIN is 16 bytes long, expected " + std::to_string(huge_bytes) +
           " (the sum of 2 x xsize x ysize over the table's 1 pictures)"},
      {"an offset past 4 GiB, wrapped", entries(huge), Bytes(16),
       "TABLE.BIN entry 1 (bytes 16-31): offset is " +
           std::to_string(static_cast<uint32_t>(huge_bytes)) + ", expected " +
           std::to_string(huge_bytes) +
           " (the sum of 2 x xsize x ysize over the pictures before it)"},
  };
}

}  // namespace rgb565pack::testing

#endif  // RGB565PACK_TESTING_CORRUPT_PAIRS_H_
