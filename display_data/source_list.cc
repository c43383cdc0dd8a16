#include "display_data/source_list.h"

#include <cstdio>
#include <cstring>

namespace rgb565pack {
namespace {

constexpr uint64_t kPrime = 1099511628211ull;

bool Escaped(unsigned char c) { return c == '%' || c < 0x20 || c == 0x7f; }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

void SourceHash::Add(const uint8_t* bytes, size_t count) {
  length_ += count;
  uint64_t hash = hash_;
  for (; count >= 8; bytes += 8, count -= 8) {
    uint64_t word = 0;
    for (int i = 7; i >= 0; --i) word = word << 8 | bytes[i];
    hash = (hash ^ word) * kPrime;
  }
  if (count > 0) {
    uint64_t word = 0;
    for (size_t i = count; i-- > 0;) word = word << 8 | bytes[i];
    hash = (hash ^ word) * kPrime;
  }
  hash_ = hash;
}

uint64_t SourceHash::Value() const { return (hash_ ^ length_) * kPrime; }

Status HashSourceFile(FileSystem& files, const std::string& path, uint64_t* hash) {
  File file;
  FileFacts facts;
  if (Status opened = files.OpenForReading(path, &file, &facts); !opened.ok()) return opened;
  constexpr size_t kBlockBytes = 1 << 20;  // a multiple of eight
  std::vector<uint8_t> block(facts.length < kBlockBytes ? facts.length + 1 : kBlockBytes);
  SourceHash sum;
  for (uint64_t position = 0;;) {
    size_t got = 0;
    if (Status read = files.ReadAt(file, position, block.data(), block.size(), &got); !read.ok()) {
      return read;
    }
    sum.Add(block.data(), got);
    position += got;
    if (got < block.size()) break;
  }
  *hash = sum.Value();
  return Status::Ok();
}

bool IsSourcesFile(FileSystem& files, const std::string& path) {
  File file;
  FileFacts facts;
  std::string start(sizeof kSourcesFirstLine - 1, '\0');
  size_t got = 0;
  return files.OpenForReading(path, &file, &facts).ok() &&
         files.ReadAt(file, 0, reinterpret_cast<uint8_t*>(start.data()), start.size(), &got).ok() &&
         got == start.size() && start == kSourcesFirstLine;
}

std::string SourcesText(const std::vector<SourceRecord>& records) {
  std::string text = kSourcesFirstLine;
  for (size_t number = 0; number < records.size(); ++number) {
    char start[48];
    std::snprintf(start, sizeof start, "%03u %016llx ", static_cast<unsigned>(number % 1000),
                  static_cast<unsigned long long>(records[number].hash));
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
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    start = end + 1;
    // "NNN HHHHHHHHHHHHHHHH PATH"
    if (line.size() < 22 || line[3] != ' ' || line[20] != ' ') continue;
    size_t number = 0;
    bool good = true;
    for (size_t i = 0; i < 3; ++i) {
      good = good && line[i] >= '0' && line[i] <= '9';
      number = number * 10 + static_cast<size_t>(line[i] - '0');
    }
    uint64_t hash = 0;
    for (size_t i = 4; i < 20; ++i) {
      const int digit = HexValue(line[i]);
      good = good && digit >= 0;
      hash = hash << 4 | static_cast<uint64_t>(digit < 0 ? 0 : digit);
    }
    std::string path;
    for (size_t i = 21; i < line.size() && good; ++i) {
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
    if (!good || number >= count || path.empty()) continue;
    (*records)[number] = {path, hash};
    any = true;
  }
  if (!any) records->assign(count, SourceRecord());
  return any;
}

}  // namespace rgb565pack
