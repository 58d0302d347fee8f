// The paths of tables under an engine directory.
#pragma once

#include <string>
#include <string_view>

namespace merovane::api {

// `<engine>/<db>/<table>` with the extension given.
inline std::u16string TablePath(std::u16string_view engine, std::u16string_view db,
                                std::u16string_view table, std::u16string_view extension) {
  std::u16string path(engine);
  if (!path.empty() && path.back() != u'/' && path.back() != u'\\') path += u'/';
  path.append(db).append(u"/").append(table).append(extension);
  return path;
}

}  // namespace merovane::api
