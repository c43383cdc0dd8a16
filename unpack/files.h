// The little that rgb565unpack needs of the file system beyond stdio: a file's
// length, and making a folder. Each gives false with `error` set, in the form
// "cannot VERB PATH: REASON", when it fails.
#ifndef RGB565PACK_UNPACK_FILES_H_
#define RGB565PACK_UNPACK_FILES_H_

#include <cstdint>
#include <string>

namespace rgb565pack {

// The length of a regular file; anything else (a folder, a device) is an error.
bool RegularFileLength(const std::string& path, uint64_t* length, std::string* error);

// Makes the folder unless it exists already; its parent must exist.
bool MakeFolder(const std::string& path, std::string* error);

}  // namespace rgb565pack

#endif  // RGB565PACK_UNPACK_FILES_H_
