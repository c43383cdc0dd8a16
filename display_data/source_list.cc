/*
 * Writes picture source records as text lines and reads them back, and tells from its opening
 * bytes whether a file on disk holds such text. Writer and reader share the escaping rule: what
 * the one turns into a percent sign and two hex digits, the other decodes. The reader starts from
 * blank records and fills in those whose lines parse in full, so one malformed line costs only its
 * own record.
 */
#include "display_data/source_list.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace rgb565pack {
namespace {

// The percent sign is escaped too, since the reader takes each one as the start of an escape; a
// raw newline would end the record early.
bool Escaped(unsigned char c) { return c == '%' || c < 0x20 || c == 0x7f; }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Whether `text` is a whole number, unsigned or (`is_signed`) signed, in
// range; it goes to `*unsigned_value` or `*signed_value`.
bool WholeNumber(const std::string& text, bool is_signed, uint64_t* unsigned_value,
                 int64_t* signed_value) {
  const size_t digits_from = is_signed && !text.empty() && text[0] == '-' ? 1 : 0;
  // Both extremes fit in 20 characters: 18446744073709551615 and -9223372036854775808.
  if (text.size() == digits_from || text.size() > 20) return false;
  // Checked by hand because strtoll and strtoull also accept leading spaces and a plus sign.
  for (size_t i = digits_from; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
  }
  // Cleared first, as the conversions set errno on overflow but don't reset it on success;
  // 99999999999999999999 passes the length check and is refused only by this.
  errno = 0;
  char* end = nullptr;
  if (is_signed) {
    *signed_value = std::strtoll(text.c_str(), &end, 10);
  } else {
    *unsigned_value = std::strtoull(text.c_str(), &end, 10);
  }
  return errno == 0 && end == text.c_str() + text.size();
}

}  // namespace

bool IsSourcesFile(FileSystem& files, const std::string& path) {
  File file;
  FileFacts facts;
  // The minus 1 leaves out the terminating NUL, which isn't in the file.
  std::string start(sizeof kSourcesFirstLine - 1, '\0');
  size_t got = 0;
  return files.OpenForReading(path, &file, &facts).ok() &&
         files.ReadAt(file, 0, reinterpret_cast<uint8_t*>(start.data()), start.size(), &got).ok() &&
         got == start.size() && start == kSourcesFirstLine;
}

std::string SourcesText(const std::vector<SourceRecord>& records) {
  std::string text = kSourcesFirstLine;
  for (size_t number = 0; number < records.size(); ++number) {
    char start[64];
    std::snprintf(start, sizeof start, "%03u %llu %lld ", static_cast<unsigned>(number % 1000),
                  static_cast<unsigned long long>(records[number].length),
                  static_cast<long long>(records[number].changed));
    text += start;
    for (const char c : records[number].path) {
      if (Escaped(static_cast<unsigned char>(c))) {
        char escaped[4];
        std::snprintf(escaped, sizeof escaped, "%%%02X", static_cast<unsigned char>(c));
        text += escaped;
      } else {
        text += c;
      }
    }
    text += '\n';
  }
  return text;
}

bool SourcesFromText(const std::string& text, size_t count, std::vector<SourceRecord>* records) {
  records->assign(count, SourceRecord());
  const size_t first = std::strlen(kSourcesFirstLine);
  if (text.compare(0, first, kSourcesFirstLine) != 0) return false;
  bool any = false;
  for (size_t start = first; start < text.size();) {
    size_t end = text.find('\n', start);
    // A last line without a newline still counts.
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    start = end + 1;
    // "NNN LENGTH CHANGED PATH"
    if (line.size() < 4 || line[3] != ' ') continue;
    size_t number = 0;
    bool good = true;
    for (size_t i = 0; i < 3; ++i) {
      good = good && line[i] >= '0' && line[i] <= '9';
      number = number * 10 + static_cast<size_t>(line[i] - '0');
    }
    // Only the first two spaces after the number separate fields, so a path may hold spaces: in
    // "000 2113 17 my logo.png" they are at 8 and 11, and the path starts at 12.
    const size_t length_end = line.find(' ', 4);
    const size_t changed_end =
        length_end == std::string::npos ? length_end : line.find(' ', length_end + 1);
    if (!good || changed_end == std::string::npos) continue;
    uint64_t length = 0;
    int64_t changed = 0;
    good = good && WholeNumber(line.substr(4, length_end - 4), false, &length, &changed) &&
           WholeNumber(line.substr(length_end + 1, changed_end - length_end - 1), true, &length,
                       &changed);
    std::string path;
    for (size_t i = changed_end + 1; i < line.size() && good; ++i) {
      if (line[i] != '%') {
        path += line[i];
        continue;
      }
      const int high = i + 2 < line.size() ? HexValue(line[i + 1]) : -1;
      const int low = i + 2 < line.size() ? HexValue(line[i + 2]) : -1;
      good = high >= 0 && low >= 0;
      path += static_cast<char>(high * 16 + low);
      i += 2;
    }
    // The bound must hold before number is used as an index. If a number occurs twice, the later
    // good line wins.
    if (!good || number >= count || path.empty()) continue;
    (*records)[number] = {path, length, changed};
    any = true;
  }
  if (!any) records->assign(count, SourceRecord());
  return any;
}

}  // namespace rgb565pack
