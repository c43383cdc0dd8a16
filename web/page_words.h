// Counts and sizes as the page writes them for a person: a count with the
// right form of its noun ("1 picture", "0 pictures", "2 pictures"), and a
// number of bytes in bytes, KB, MB or GB as file managers show them (powers
// of 1000, three figures at most: "1 byte", "999 bytes", "1 KB", "1.5 KB",
// "12 KB", "307 MB"), with exact counts grouped by thousands ("1,073,741,824").
#ifndef RGB565PACK_WEB_PAGE_WORDS_H_
#define RGB565PACK_WEB_PAGE_WORDS_H_

#include <cstdint>
#include <string>

namespace rgb565pack {

// `count` and `one` when it is 1, else `count` and `more`.
std::string Counted(uint64_t count, const std::string& one, const std::string& more);

// The size rounded to the nearest figure shown: one decimal below 10 of a
// unit ("9.9 KB", but "2 KB", not "2.0 KB"), none from 10 on; a size that
// rounds up to 1000 of a unit is shown in the next ("999,999 bytes" is "1 MB").
std::string ByteSize(uint64_t bytes);

// "1,073,741,824".
std::string Grouped(uint64_t number);

}  // namespace rgb565pack

#endif  // RGB565PACK_WEB_PAGE_WORDS_H_
