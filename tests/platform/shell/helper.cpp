// Appends its own command line and a line break to the file named by its last argument.
#include <win/windows.h>

#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const char* log = argv[argc - 1];
  std::string line = std::string(GetCommandLineA()) + "\n";
  HANDLE file = CreateFileA(log, GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    std::fprintf(stderr, "helper: cannot open %s (error %u)\n", log, static_cast<unsigned>(GetLastError()));
    return 1;
  }
  SetFilePointer(file, 0, nullptr, FILE_END);
  DWORD written = 0;
  BOOL ok = WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
  if (!ok) std::fprintf(stderr, "helper: cannot write %s (error %u)\n", log, static_cast<unsigned>(GetLastError()));
  CloseHandle(file);
  return ok ? 0 : 1;
}
