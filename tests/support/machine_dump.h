// The machine's dump as the golden files hold it: file sizes are left out, because the
// package's own programs differ between build types.
#pragma once

#include <winplat/machine/dump.h>

#include <sstream>
#include <string>

namespace rvtest {

inline std::string MachineDumpWithoutFileSizes() {
  std::ostringstream out;
  winplat::DumpMachine(out);
  std::string dump;
  std::istringstream in(out.str());
  bool files = false;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line[0] == '[') files = line == "[files]";
    size_t blank = line.find_last_of(' ');
    if (files && blank != std::string::npos && line.find_first_not_of("0123456789", blank + 1) == std::string::npos)
      line.resize(blank);
    dump += line + "\n";
  }
  return dump;
}

}  // namespace rvtest
