#include "system_tools.h"

#include <winplat/files/host_files.h>
#include <winplat/machine/machine.h>
#include <winplat/machine/paths.h>
#include <winplat/text/text.h>

namespace rundll32 {

bool InstallSystemTools(const std::filesystem::path& from, std::string* error) {
  namespace fs = std::filesystem;
  const auto& machine = winplat::Machine();
  if (!fs::exists(machine.root / "machine.ini")) {
    *error = "no machine at " + machine.root.string();
    return false;
  }
  std::u16string folder = machine.IsNT() ? machine.systemDir : machine.windowsDir;
  for (const char* name : {"rundll32.exe"}) {
    fs::path source = from / name;
    auto target = winplat::ResolveWinPath(folder + u"\\" + winplat::FromUtf8(name));
    std::error_code ec;
    if (!fs::is_regular_file(source, ec)) {
      *error = "no " + source.string();
      return false;
    }
    if (!target || !target->parentExists) {
      *error = "no folder " + winplat::ToUtf8(folder) + " on the machine";
      return false;
    }
    // A new file renamed over the old one: a running copy keeps its own.
    if (DWORD failed = winplat::ReplaceFileWithCopy(target->host, source)) {
      *error = "cannot copy " + source.string() + " (error " + std::to_string(failed) + ")";
      return false;
    }
  }
  return true;
}

}  // namespace rundll32
