// Started by the process tests as a Windows program: does what its arguments say. The
// command is the first argument that names one: started by an unquoted path with blanks,
// the program's own path spills into the first arguments, as the C runtime splits it.
//   report             writes its command line, current folder, arguments and own path to
//                      $RV_TEST_OUT
//   exit N | return N  ends with N through ExitProcess or by returning from main
//   sleep              sleeps until terminated
//   hold-mutex NAME READY GO release|abandon
//                      owns mutex NAME, sets event READY, waits for event GO, then releases
//                      the mutex or ends without releasing it
#include <win/process.h>
#include <win/sync.h>
#include <winplat/machine/paths.h>
#include <winplat/process/process_registry.h>
#include <winplat/text/text.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
  int first = 1;
  auto known = [](const std::string& a) {
    return a == "report" || a == "exit" || a == "return" || a == "sleep" || a == "hold-mutex";
  };
  while (first < argc && !known(argv[first])) ++first;
  argv += first - 1;
  argc -= first - 1;
  std::string command = argc > 1 ? argv[1] : "";
  if (command == "report") {
    std::ofstream out(std::getenv("RV_TEST_OUT"), std::ios::binary);
    out << GetCommandLineA() << "\n" << winplat::ToUtf8(winplat::CurrentWinDirectory()) << "\n";
    for (int i = 1; i < argc; ++i) out << "[" << argv[i] << "]";
    out << "\n" << winplat::ToUtf8(winplat::OwnExePath()) << "\n";
    return 0;
  }
  if (command == "exit" && argc > 2) ExitProcess(static_cast<UINT>(std::strtoul(argv[2], nullptr, 10)));
  if (command == "return" && argc > 2) return std::atoi(argv[2]);
  if (command == "sleep") {
    Sleep(INFINITE);
    return 0;
  }
  if (command == "hold-mutex" && argc > 5) {
    HANDLE mutex = CreateMutexA(nullptr, TRUE, argv[2]);
    if (!mutex || GetLastError() == ERROR_ALREADY_EXISTS) return 2;
    HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, argv[3]);
    HANDLE go = CreateEventA(nullptr, TRUE, FALSE, argv[4]);
    SetEvent(ready);
    if (WaitForSingleObject(go, 60000) != WAIT_OBJECT_0) return 3;
    if (std::strcmp(argv[5], "release") == 0) ReleaseMutex(mutex);
    return 0;
  }
  return 99;
}
