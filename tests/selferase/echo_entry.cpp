// A library with a rundll32 entry under a decorated name: writes what it was handed to
// $RV_TEST_OUT.
#include <win/module.h>
#include <winplat/modules/module_exports.h>

#include <cstdlib>
#include <fstream>

namespace {

HINSTANCE g_self = nullptr;

BOOL WINAPI Entry(HINSTANCE module, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) g_self = module;
  return TRUE;
}

void WINAPI Echo(HWND window, HINSTANCE instance, LPSTR text, int show) {
  std::ofstream out(std::getenv("RV_TEST_OUT"), std::ios::binary);
  out << (window == nullptr) << (instance == g_self) << " " << show << "\n" << text << "\n";
}

}  // namespace

RV_DLL_ENTRY(Entry)
RV_MODULE_EXPORTS(RV_EXPORT_NAME("_Echo@16", Echo))
