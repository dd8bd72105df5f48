// files_helper COMMAND ARGS: does one file operation on the machine of RV_MACHINE, prints
// "ok" or "error <code>", then keeps what it holds until its standard input closes.
//   open PATH ACCESS SHARE   CreateFileA with OPEN_ALWAYS (ACCESS, SHARE in hex)
//   cd PATH                  SetCurrentDirectoryA
//   use PATH                 marks the file in use, as a loaded module does
//   delete PATH              DeleteFileA
#include <win/files.h>
#include <winplat/files/file_in_use.h>
#include <winplat/machine/paths.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  const char* command = argv[1];
  const char* path = argv[2];
  bool ok = false;
  if (!std::strcmp(command, "open") && argc == 5) {
    HANDLE h = CreateFileA(path, std::strtoul(argv[3], nullptr, 16), std::strtoul(argv[4], nullptr, 16), nullptr,
                           OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ok = h != INVALID_HANDLE_VALUE;
  } else if (!std::strcmp(command, "cd")) {
    ok = SetCurrentDirectoryA(path);
  } else if (!std::strcmp(command, "use")) {
    auto resolved = winplat::ResolveWinPathA(path);
    if (resolved) winplat::MarkFileInUse(resolved->host);
    ok = resolved && resolved->exists;
  } else if (!std::strcmp(command, "delete")) {
    ok = DeleteFileA(path);
  } else {
    return 2;
  }
  if (ok) std::printf("ok\n");
  else std::printf("error %u\n", static_cast<unsigned>(GetLastError()));
  std::fflush(stdout);
  char buffer[64];
  while (read(0, buffer, sizeof buffer) > 0) {
  }
  return 0;
}
