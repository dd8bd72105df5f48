#include "uninstall_names.h"

#include "uninstall_job.h"

#include <vector>

namespace uninstall {
namespace {

std::string& GivenPath() {
  static std::string path;
  return path;
}

// Split by characters: in a double-byte code page a trail byte may be 0x5C, which is no
// backslash there.
std::vector<std::string> Components(const std::string& path) {
  std::vector<std::string> parts(1);
  for (const char* p = path.c_str(); *p;) {
    const char* next = CharNextA(p);
    if (*p == '\\') {
      parts.emplace_back();
    } else {
      parts.back().append(p, next);
    }
    p = next;
  }
  return parts;
}

bool Same(const std::string& a, const char* b) { return lstrcmpiA(a.c_str(), b) == 0; }

}  // namespace

bool NamesFromPath(const std::string& path, OwnNames* names) {
  auto parts = Components(path);
  if (parts.size() != 5) return false;
  const std::string& drive = parts[0];
  if (drive.size() != 2 || drive[1] != ':' || !((drive[0] >= 'A' && drive[0] <= 'Z') || (drive[0] >= 'a' && drive[0] <= 'z'))) return false;
  if (!Same(parts[1], "Program Files") || !Same(parts[2], "Hadrel") || !Same(parts[4], kProgramName)) return false;
  const std::string& printer = parts[3];
  // The job record holds the name with its terminating zero; "." and ".." name no folder.
  if (printer.empty() || printer.size() >= kPrinterNameSize || printer == "." || printer == "..") return false;
  names->path = path;
  names->folder = path.substr(0, path.size() - parts[4].size() - 1);
  names->maker = names->folder.substr(0, names->folder.size() - printer.size());
  names->printer = printer;
  return true;
}

bool OwnNamesOfProgram(OwnNames* names) {
  std::string own = GivenPath();
  if (own.empty()) {
    char path[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return false;
    own.assign(path, n);
  }
  // Started by its short path, the program would otherwise cut "HADREL~1"-like names.
  char longPath[MAX_PATH];
  DWORD n = GetLongPathNameA(own.c_str(), longPath, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return false;
  return NamesFromPath(std::string(longPath, n), names);
}

void SetOwnPathForTesting(std::string path) { GivenPath() = std::move(path); }

}  // namespace uninstall
