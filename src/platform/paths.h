// Splitting '/' paths: the folder a file is in and the file's own name.
#pragma once

#include <string>

namespace vornelle {

// "a/b/car.fce" gives "a/b/"; a bare name gives "".
inline std::string PathFolder(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// "a/b/car.fce" gives "car.fce"; a bare name gives itself.
inline std::string PathBaseName(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace vornelle
