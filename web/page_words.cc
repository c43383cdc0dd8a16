/*
 * Turns counts and byte sizes into text with integer arithmetic alone: ByteSize passes sizes below
 * 1000 to Counted and moves larger ones up the units until the rounded figure fits, and Grouped
 * puts in the commas.
 */
#include "web/page_words.h"

namespace rgb565pack {

std::string Counted(uint64_t count, const std::string& one, const std::string& more) {
  return Grouped(count) + " " + (count == 1 ? one : more);
}

std::string ByteSize(uint64_t bytes) {
  if (bytes < 1000) return Counted(bytes, "byte", "bytes");
  // Rounded half up: to tenths of the unit below 10 of it, else to whole ones.
  const auto rounded = [](uint64_t value, uint64_t divisor) {
    return value / divisor + (value % divisor * 2 >= divisor ? 1 : 0);
  };
  uint64_t unit_bytes = 1000;
  for (const char* unit : {"KB", "MB", "GB", "TB", "PB"}) {
    // The limit is tested after rounding: 9950 gives 100 tenths, not 99, and so becomes "10 KB"
    // below.
    const uint64_t tenths = rounded(bytes, unit_bytes / 10);
    if (tenths < 100) {
      std::string text = std::to_string(tenths / 10);
      if (tenths % 10 != 0) (text += '.') += std::to_string(tenths % 10);
      return (text += ' ') += unit;
    }
    // 999500 rounds to 1000 here, so it goes on to MB, where it is 10 tenths.
    if (const uint64_t whole = rounded(bytes, unit_bytes); whole < 1000) {
      return std::to_string(whole) + " " + unit;
    }
    unit_bytes *= 1000;
  }
  return Grouped(rounded(bytes, unit_bytes)) + " EB";
}

std::string Grouped(uint64_t number) {
  std::string digits = std::to_string(number), text;
  for (size_t i = 0; i < digits.size(); ++i) {
    // Counts the digits still to write: in "1000" three are left at i = 1, so the comma goes
    // there.
    if (i != 0 && (digits.size() - i) % 3 == 0) text += ',';
    text += digits[i];
  }
  return text;
}

}  // namespace rgb565pack
