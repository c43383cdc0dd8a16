// The name that the page gives a second file of a name already in its list
// when the person keeps both: "name (2).ext", or (3) and on where that is
// taken too. The number goes before the last extension ("a.tar.png" gives
// "a.tar (2).png"); a name without one, or with only a leading dot, takes it
// at the end ("README (2)", ".png (2)"). rgb565pack, the command line, keeps
// refusing two files of one name: there the person renames them.
#ifndef RGB565PACK_WEB_KEPT_NAME_H_
#define RGB565PACK_WEB_KEPT_NAME_H_

#include <set>
#include <string>

namespace rgb565pack {

// The first of "stem (2).ext", "stem (3).ext", ... that is not in `taken`.
std::string KeptName(const std::string& name, const std::set<std::string>& taken);

}  // namespace rgb565pack

#endif  // RGB565PACK_WEB_KEPT_NAME_H_
