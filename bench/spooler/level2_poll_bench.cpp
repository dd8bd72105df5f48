// What a program polling the printers at level 2 pays (the installer's USB wait does it every
// 10 ms): EnumPrinters over 1 or 5 printers of the model's driver, and GetPrinter of one, each
// a size query and a fill, for printers freshly added (no device mode stored: the record
// carries the driver's default) and for the same printers with a device mode stored.
#include <benchmark/benchmark.h>
#include <win/windows.h>
#include <winplat/machine/machine.h>

#include <model_printer.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

struct Machine {
  explicit Machine(int printers, bool stored) {
    const char* tmp = std::getenv("TMPDIR");
    root = std::filesystem::path(tmp && *tmp ? tmp : "/tmp") /
           ("rv-poll-bench-" + std::to_string(getpid()) + "-" + std::to_string(printers) + (stored ? "s" : "f"));
    std::filesystem::remove_all(root);
    std::string error;
    if (!winplat::CreateMachineFolder(root, "xp", &error)) std::abort();
    setenv("RV_MACHINE", root.c_str(), 1);
    winplat::ReloadMachine();
    if (!rvinstall::InstallModelPrinter(RV_PACKAGE_DIR, u"RV4400", u"LPT1:", &error)) std::abort();
    for (int n = 2; n <= printers; ++n) {
      std::u16string name = u"RV4400 " + std::u16string(1, static_cast<char16_t>(u'0' + n)), port = u"LPT1:",
                     driver = rvinstall::kModelName, processor = u"WinPrint";
      PRINTER_INFO_2W p = {};
      p.pPrinterName = name.data();
      p.pPortName = port.data();
      p.pDriverName = driver.data();
      p.pPrintProcessor = processor.data();
      HANDLE h = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&p));
      if (!h) std::abort();
      ClosePrinter(h);
    }
    if (stored) StoreDefaults();
    if (!OpenPrinterW(const_cast<LPWSTR>(u"RV4400"), &first, nullptr)) std::abort();
  }
  ~Machine() {
    ClosePrinter(first);
    std::filesystem::remove_all(root);
  }
  // Each printer's record written back with the default it carries: now stored.
  void StoreDefaults() {
    std::vector<BYTE> records = Enumerate();
    auto* info = reinterpret_cast<PRINTER_INFO_2W*>(records.data());
    for (DWORD i = 0; i < count; ++i) {
      PRINTER_DEFAULTSW all = {nullptr, nullptr, PRINTER_ALL_ACCESS};
      HANDLE h = nullptr;
      if (!info[i].pDevMode || !OpenPrinterW(info[i].pPrinterName, &h, &all)) std::abort();
      if (!SetPrinterW(h, 2, reinterpret_cast<LPBYTE>(&info[i]), 0)) std::abort();
      ClosePrinter(h);
    }
  }
  std::vector<BYTE> Enumerate() {
    DWORD needed = 0;
    EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, nullptr, 0, &needed, &count);
    std::vector<BYTE> buffer(needed);
    if (!EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, buffer.data(), needed, &needed, &count)) std::abort();
    return buffer;
  }
  std::vector<BYTE> Get() {
    DWORD needed = 0;
    GetPrinterW(first, 2, nullptr, 0, &needed);
    std::vector<BYTE> buffer(needed);
    if (!GetPrinterW(first, 2, buffer.data(), needed, &needed)) std::abort();
    return buffer;
  }
  std::filesystem::path root;
  HANDLE first = nullptr;
  DWORD count = 0;
};

template <bool stored>
void BM_EnumPrinters2(benchmark::State& state) {
  Machine m(static_cast<int>(state.range(0)), stored);
  for (auto _ : state) benchmark::DoNotOptimize(m.Enumerate());
  if (m.count != state.range(0) || !reinterpret_cast<PRINTER_INFO_2W*>(m.Enumerate().data())->pDevMode)
    state.SkipWithError("the records are not what the machine holds");
}

template <bool stored>
void BM_GetPrinter2(benchmark::State& state) {
  Machine m(static_cast<int>(state.range(0)), stored);
  for (auto _ : state) benchmark::DoNotOptimize(m.Get());
  if (!reinterpret_cast<PRINTER_INFO_2W*>(m.Get().data())->pDevMode) state.SkipWithError("no device mode in the record");
}

BENCHMARK_TEMPLATE(BM_EnumPrinters2, false)->Name("EnumPrinters2/fresh")->Arg(1)->Arg(5)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_EnumPrinters2, true)->Name("EnumPrinters2/stored")->Arg(1)->Arg(5)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_GetPrinter2, false)->Name("GetPrinter2/fresh")->Arg(1)->Arg(5)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_GetPrinter2, true)->Name("GetPrinter2/stored")->Arg(1)->Arg(5)->Unit(benchmark::kMillisecond);

}  // namespace
