#include "files/path.h"

namespace rgb565pack {
namespace {

bool IsSeparator(char c) { return IsPathSeparator(c); }

}  // namespace

bool IsPathSeparator(char c) {
#if defined(_WIN32)
  return c == '\\' || c == '/';
#else
  return c == '/';
#endif
}

std::string JoinPath(const std::string& folder, const std::string& name) {
  if (!folder.empty() && IsSeparator(folder.back())) return folder + name;  // "icons/" + name
  return folder + kPathSeparator + name;
}

bool IsAbsolutePath(const std::string& path) {
#if defined(_WIN32)
  return (!path.empty() && IsSeparator(path[0])) || (path.size() > 1 && path[1] == ':');
#else
  return !path.empty() && path[0] == '/';
#endif
}

std::string FolderOf(const std::string& path) {
  size_t end = path.size();
  while (end > 0 && !IsSeparator(path[end - 1])) --end;
  if (end == 0) return ".";
  while (end > 1 && IsSeparator(path[end - 1])) --end;  // "a//b" -> "a"; "/b" -> "/"
  return path.substr(0, end);
}

std::string NameOf(const std::string& path) {
  size_t start = path.size();
  while (start > 0 && !IsSeparator(path[start - 1])) --start;
  return path.substr(start);
}

}  // namespace rgb565pack
