#include "judge_import.h"

namespace olduninstall {
namespace {

PFN_JUDGE_TEST g_isPrinterInstalled = nullptr;

}  // namespace

bool BindJudge() {
  if (g_isPrinterInstalled) return true;
  // Loaded for the program's whole life, as an import is.
  HMODULE judge = LoadLibraryA("judge.dll");
  if (!judge) return false;
  g_isPrinterInstalled = reinterpret_cast<PFN_JUDGE_TEST>(GetProcAddress(judge, "IsPrinterInstalled"));
  if (!g_isPrinterInstalled) {
    FreeLibrary(judge);
    SetLastError(ERROR_PROC_NOT_FOUND);
    return false;
  }
  return true;
}

int JudgeIsPrinterInstalled(LPCSTR name, int deleteIt) {
  return g_isPrinterInstalled ? g_isPrinterInstalled(name, deleteIt) : JUDGE_LIST_FAILED;
}

}  // namespace olduninstall
