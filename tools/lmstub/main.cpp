// lmstub: the language-monitor stand-in from the command line, one action per argument list:
//   lmstub printer NAME        write the watched printer's name into the status file
//   lmstub set KEY VALUE       a "Job Information" key (LMRun, Tray1, EPStatus, ...)
//   lmstub start [ARGS]        start RV44XSM.exe (with "QM2093" unless ARGS are given)
//   lmstub report S D          post a status report
//   lmstub close               post a close request
#include "lm_stub.h"

#include <winplat/text/text.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: lmstub printer NAME | set KEY VALUE | start [ARGS] | report S D | close\n");
    return 2;
  }
  std::string action = argv[1];
  if (action == "printer" && argc == 3) return lmstub::WritePrinterName(winplat::FromUtf8(argv[2])) ? 0 : 1;
  if (action == "set" && argc == 4) return lmstub::WriteKey("Job Information", argv[2], argv[3]) ? 0 : 1;
  if (action == "report" && argc == 4)
    return lmstub::Report(static_cast<WORD>(std::atoi(argv[2])), static_cast<WORD>(std::atoi(argv[3]))) ? 0 : 1;
  if (action == "close") return lmstub::RequestClose() ? 0 : 1;
  if (action == "start") {
    HANDLE process = nullptr;
    DWORD error = 0;
    if (!lmstub::StartMonitor(&process, &error, argc > 2 ? argv[2] : "QM2093")) {
      std::fprintf(stderr, "lmstub: cannot start RV44XSM.exe: error %lu\n", static_cast<unsigned long>(error));
      return 1;
    }
    CloseHandle(process);
    return 0;
  }
  std::fprintf(stderr, "lmstub: unknown action %s\n", action.c_str());
  return 2;
}
