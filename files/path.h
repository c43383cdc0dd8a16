// Paths as the host spells them. Windows separates folders with a backslash
// (and takes a slash too) and finds names in any case; every other host
// separates with a slash and matches names letter for letter. This is the only
// place where that is decided.
#ifndef RGB565PACK_FILES_PATH_H_
#define RGB565PACK_FILES_PATH_H_

#include <string>

namespace rgb565pack {

#if defined(_WIN32)
constexpr char kPathSeparator[] = "\\";
constexpr bool kNamesMatchCase = false;  // Windows finds 000.BMP as 000.bmp
#else
constexpr char kPathSeparator[] = "/";
constexpr bool kNamesMatchCase = true;
#endif

// Whether `c` separates folders in a path ("/"; on Windows "\\" too).
bool IsPathSeparator(char c);
// `folder` and `name` joined by the separator (one, where `folder` ends in one).
std::string JoinPath(const std::string& folder, const std::string& name);
// Whether `path` starts at a root (on Windows, also at a drive: "C:").
bool IsAbsolutePath(const std::string& path);
// The folder part of a path ("." for a bare name; "/" for "/name") and its name part.
std::string FolderOf(const std::string& path);
std::string NameOf(const std::string& path);
// The folder that holds `path`'s last part, also where that part is "." or
// ".." ("a/.." for ".."); a root is its own.
std::string ParentOf(const std::string& path);
// `path` without the separators at its end (a root keeps its own).
std::string WithoutTrailingSeparators(const std::string& path);

// `path` made absolute from `current` (an absolute folder: the working one)
// and spelled plainly: no "." parts, each ".." taking back the part before
// it, the host's separator between parts and none at the end. Only the
// spelling is looked at, not links.
std::string PlainAbsolutePath(const std::string& current, const std::string& path);
// The way from folder `from` to `to`, both PlainAbsolutePath's, with "/"
// between parts ("../icons/a.png"), as links in a page take it on every
// host; `to` itself, with "/", where no relative way leads (another drive).
std::string RelativeWay(const std::string& from, const std::string& to);

}  // namespace rgb565pack

#endif  // RGB565PACK_FILES_PATH_H_
