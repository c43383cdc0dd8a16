#include "unpack/unpack_run.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bitmap_input/bmp_pixel_reader.h"
#include "conversion_run/paths.h"
#include "display_data/display_data_writer.h"
#include "display_data/output_file.h"
#include "unpack/contact_sheet.h"
#include "unpack/files.h"
#include "unpack/preview_bmp.h"
#include "unpack/table_file.h"

namespace rgb565pack {
namespace {

int Fail(const std::string& message) {
  std::fprintf(stderr, "rgb565unpack: %s\n", message.c_str());
  return kUnpackFailed;
}

int Inconsistent(const std::string& message) {
  std::fprintf(stderr, "rgb565unpack: %s\n", message.c_str());
  return kUnpackInconsistent;
}

std::string EntryName(uint64_t index) {
  return "TABLE.BIN entry " + std::to_string(index) + " (bytes " +
         std::to_string(index * kTableEntryBytes) + "-" +
         std::to_string(index * kTableEntryBytes + kTableEntryBytes - 1) + ")";
}

// The first pass: every check, and the listing.
int Check(const std::string& table_path, const std::string& pixel_data_path) {
  TableFile table;
  uint64_t pixel_data_length = 0;
  std::string error;
  if (!table.Open(table_path)) return Fail(table.error());
  if (!RegularFileLength(pixel_data_path, &pixel_data_length, &error)) return Fail(error);
  if (table.length() % kTableEntryBytes != 0) {
    return Inconsistent("TABLE.BIN is " + std::to_string(table.length()) +
                        " bytes long, not a multiple of " + std::to_string(kTableEntryBytes) +
                        ": " + std::to_string(table.length() % kTableEntryBytes) +
                        " bytes after the last whole entry");
  }
  uint64_t index = 0;
  uint64_t offset = 0;
  for (DecodedTableEntry entry; table.Next(&entry); ++index) {
    const TableEntry& fields = entry.fields;
    if (fields.number != index) {
      return Inconsistent(EntryName(index) + ": number is " + std::to_string(fields.number) +
                          ", expected " + std::to_string(index));
    }
    if (fields.offset != offset) {
      return Inconsistent(EntryName(index) + ": offset is " + std::to_string(fields.offset) +
                          ", expected " + std::to_string(offset) +
                          " (the sum of 2 x xsize x ysize over the pictures before it)");
    }
    for (size_t i = 0; i < kTableReservedBytes; ++i) {
      if (entry.reserved[i] != 0) {
        char found[8];
        std::snprintf(found, sizeof found, "0x%02X", entry.reserved[i]);
        return Inconsistent(EntryName(index) + ": reserved byte " + std::to_string(i + 1) + " of " +
                            std::to_string(kTableReservedBytes) + " is " + found +
                            ", expected 0x00");
      }
    }
    std::printf("%03u: %u x %u, offset %u\n", unsigned{fields.number}, unsigned{fields.xsize},
                unsigned{fields.ysize}, fields.offset);
    offset += PixelDataBytes(fields);
  }
  if (!table.error().empty()) return Fail(table.error());
  if (pixel_data_length != offset) {
    return Inconsistent("BMPDATA.BIN is " + std::to_string(pixel_data_length) +
                        " bytes long, expected " + std::to_string(offset) +
                        " (the sum of 2 x xsize x ysize over the table's " + std::to_string(index) +
                        " pictures)");
  }
  std::printf("%s pictures, %s bytes of pixel data: TABLE.BIN and BMPDATA.BIN agree\n",
              std::to_string(index).c_str(), std::to_string(offset).c_str());
  return kUnpackConsistent;
}

// The second pass, over files already checked: one preview per picture, then
// the contact sheet that shows each beside its source.
int WritePreviews(const std::string& table_path, const std::string& pixel_data_path,
                  const std::string& dir) {
  const std::string preview_folder = dir + kPathSeparator + "BMP_PREVIEW";
  std::string error;
  if (!MakeFolder(preview_folder, &error)) return Fail(error);
  TableFile table;
  if (!table.Open(table_path)) return Fail(table.error());
  errno = 0;
  PixelDataSource pixel_data{std::fopen(pixel_data_path.c_str(), "rb"), pixel_data_path};
  if (pixel_data.file == nullptr) {
    return Fail("cannot read " + pixel_data_path + ": " + std::strerror(errno));
  }
  OutputFile output(256 * 1024);
  BmpPixelReader source;
  std::vector<ContactSheetCard> cards;
  uint64_t pixel_bytes = 0;
  for (DecodedTableEntry entry; error.empty() && table.Next(&entry);) {
    char name[16];
    std::snprintf(name, sizeof name, "%03u.bmp", unsigned{entry.fields.number});
    error =
        WritePreviewBmp(pixel_data, entry.fields, preview_folder + kPathSeparator + name, output);
    ContactSheetCard card;
    card.entry = entry.fields;
    card.has_source = source.Open(dir + kPathSeparator + "BMP_FILE" + kPathSeparator + name);
    if (card.has_source) card.source_differences = source.layout_differences();
    source.Close();
    cards.push_back(card);
    pixel_bytes += PixelDataBytes(entry.fields);
  }
  std::fclose(pixel_data.file);
  if (error.empty()) error = table.error();
  if (!error.empty()) return Fail(error);
  std::printf("%s previews written to %s\n", std::to_string(cards.size()).c_str(),
              preview_folder.c_str());

  const std::string sheet_path = preview_folder + kPathSeparator + "index.html";
  const std::string html = ContactSheetHtml(cards, pixel_bytes);
  output.Open(sheet_path);
  output.Write(reinterpret_cast<const uint8_t*>(html.data()), html.size());
  output.Close();
  if (output.failed()) return Fail(output.failure());
  std::printf("contact sheet: %s\n", sheet_path.c_str());
  return kUnpackConsistent;
}

}  // namespace

int RunUnpack(const std::string& dir, bool check_only) {
  const std::string data_folder = dir + kPathSeparator + "BMP_DATA" + kPathSeparator;
  const std::string table_path = data_folder + "TABLE.BIN";
  const std::string pixel_data_path = data_folder + "BMPDATA.BIN";
  const int status = Check(table_path, pixel_data_path);
  if (status != kUnpackConsistent || check_only) return status;
  return WritePreviews(table_path, pixel_data_path, dir);
}

}  // namespace rgb565pack
