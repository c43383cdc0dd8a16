/*
 * Works on the spelling of paths alone and keeps no state between calls. SplitPath cuts a path
 * into a root and its resolved parts; PlainAbsolutePath puts these together again, while
 * RelativeWay compares two such lists to find where the ways divide. The other functions scan for
 * separators, and ParentOf is built from them.
 */
#include "files/path.h"

#include <cctype>
#include <vector>

namespace rgb565pack {
namespace {

bool IsSeparator(char c) { return IsPathSeparator(c); }

// The root part of an absolute path ("/", "C:\\", "C:") and its other parts.
void SplitPath(const std::string& path, std::string* root, std::vector<std::string>* parts) {
  size_t start = 0;
#if defined(_WIN32)
  if (path.size() > 1 && path[1] == ':') start = 2;
#endif
  while (start < path.size() && IsSeparator(path[start])) ++start;
  *root = path.substr(0, start);
  // With one spelling of the separator, RelativeWay can match "C:/" with "C:\".
  for (auto& c : *root) {
    if (IsSeparator(c)) c = kPathSeparator[0];
  }
  // Running up to i == size gives an empty last part after a trailing separator, dropped like the
  // one between doubled separators: "/a//b/" yields a, "", b, "".
  for (size_t i = start; i <= path.size();) {
    size_t end = i;
    while (end < path.size() && !IsSeparator(path[end])) ++end;
    const std::string part = path.substr(i, end - i);
    if (part == "..") {
      // With no part left to take back, a further ".." is dropped, so the path stays at its root.
      if (!parts->empty()) parts->pop_back();
    } else if (!part.empty() && part != ".") {
      parts->push_back(part);
    }
    i = end + 1;
  }
}

bool SamePart(const std::string& a, const std::string& b) {
  if (kNamesMatchCase) return a == b;
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // tolower is undefined for negative values other than EOF, and a plain char may be negative
    // for non-ASCII bytes.
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

std::string WithSlashes(std::string path) {
  for (auto& c : path) {
    if (IsSeparator(c)) c = '/';
  }
  return path;
}

}  // namespace

bool IsPathSeparator(char c) {
#if defined(_WIN32)
  return c == '\\' || c == '/';
#else
  return c == '/';
#endif
}

std::string ParentOf(const std::string& path) {
  const std::string plain = WithoutTrailingSeparators(path);
  const std::string name = NameOf(plain);
  if (name.empty()) return plain;  // a root
  // FolderOf would only cut the dots off, giving "a" for "a/..", so a step up is appended instead.
  if (name == "." || name == "..") return JoinPath(plain, "..");
  return FolderOf(plain);
}

std::string WithoutTrailingSeparators(const std::string& path) {
  // Stopping at one character keeps "/", and stopping at three with a colon second keeps "C:\" a
  // root.
  size_t end = path.size();
  while (end > 1 && IsSeparator(path[end - 1]) && !(end == 3 && path[1] == ':')) --end;
  return path.substr(0, end);
}

std::string PlainAbsolutePath(const std::string& current, const std::string& path) {
  std::string root;
  std::vector<std::string> parts;
  if (IsAbsolutePath(path)) {
    SplitPath(path, &root, &parts);
  } else {
    SplitPath(JoinPath(current, path), &root, &parts);
  }
  std::string plain = root;
  // The root brings its own separator, so the first part gets none: "/" with w and x gives "/w/x".
  for (size_t i = 0; i < parts.size(); ++i) plain += (i == 0 ? "" : kPathSeparator) + parts[i];
  return plain;
}

std::string RelativeWay(const std::string& from, const std::string& to) {
  std::string from_root, to_root;
  std::vector<std::string> from_parts, to_parts;
  SplitPath(from, &from_root, &from_parts);
  SplitPath(to, &to_root, &to_parts);
  if (!SamePart(from_root, to_root)) return WithSlashes(to);
  size_t same = 0;
  // "/w/out" and "/w/icons/a.png" share only w, which leaves one "../" and then "icons/a.png".
  while (same < from_parts.size() && same < to_parts.size() &&
         SamePart(from_parts[same], to_parts[same])) {
    ++same;
  }
  std::string way;
  for (size_t i = same; i < from_parts.size(); ++i) way += "../";
  for (size_t i = same; i < to_parts.size(); ++i)
    way += to_parts[i] + (i + 1 < to_parts.size() ? "/" : "");
  if (way.empty()) return ".";
  // Ends in a slash only when `to` lies above `from`: "/w/a" to "/w" gives "../", cut to "..".
  if (way.back() == '/') way.pop_back();
  return way;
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
  // An empty folder here would make JoinPath put the name at the root.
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
