// rvprint: prints the built-in sample document, text files or BMP images through a
// printer of the simulated machine, with device-mode fields set on the command line.
#include "rvprint.h"

#include <winplat/spooler_testing.h>
#include <winplat/text.h>

#include <cstdio>
#include <filesystem>

namespace {

std::u16string DefaultPrinter() {
  DWORD chars = 0;
  GetDefaultPrinterW(nullptr, &chars);
  if (!chars) return {};
  std::u16string name(chars, u'\0');
  if (!GetDefaultPrinterW(name.data(), &chars)) return {};
  name.resize(chars ? chars - 1 : 0);
  return name;
}

std::u16string PortOf(HANDLE printer) {
  DWORD needed = 0;
  GetPrinterW(printer, 2, nullptr, 0, &needed);
  std::vector<BYTE> info(needed ? needed : 1);
  if (!needed || !GetPrinterW(printer, 2, info.data(), needed, &needed)) return {};
  auto* p = reinterpret_cast<PRINTER_INFO_2W*>(info.data());
  return p->pPortName ? std::u16string(winplat::WideView(p->pPortName)) : std::u16string();
}

// Where the port put the job, once it has it.
std::string PortFile(const std::u16string& port, int job) {
  const std::string name = std::to_string(job) + ".prn";
  for (const auto& file : winplat::spooler::PortOutput(port))
    if (file.filename() == name) return file.string();
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  rvprint::Options o;
  std::string error;
  if (!rvprint::ParseOptions(argc, argv, &o, &error)) {
    std::fprintf(stderr, "rvprint: %s\n%s", error.c_str(), rvprint::Usage().c_str());
    return 2;
  }
  if (o.help) {
    std::fputs(rvprint::Usage().c_str(), stdout);
    return 0;
  }
  if (o.printer.empty()) o.printer = DefaultPrinter();
  if (o.printer.empty()) {
    std::fprintf(stderr, "rvprint: no printer named and the machine has no default printer (--printer NAME)\n");
    return 2;
  }
  const std::string printerName = winplat::ToUtf8(o.printer);
  HANDLE printer = nullptr;
  if (!OpenPrinterW(o.printer.data(), &printer, nullptr)) {
    std::fprintf(stderr, "rvprint: no printer \"%s\" (error %u)\n", printerName.c_str(),
                 static_cast<unsigned>(GetLastError()));
    return 1;
  }
  std::vector<BYTE> devMode;
  bool badSetting = false;
  bool built = rvprint::BuildDevMode(printer, o.printer, o, &devMode, &error, &badSetting);
  const std::u16string port = PortOf(printer);
  ClosePrinter(printer);
  if (!built) {
    std::fprintf(stderr, "rvprint: %s\n", error.c_str());
    return badSetting ? 2 : 1;
  }
  HDC dc = CreateDCW(u"WINSPOOL", o.printer.c_str(), nullptr, reinterpret_cast<DEVMODEW*>(devMode.data()));
  if (!dc) {
    std::fprintf(stderr, "rvprint: the printer's driver did not start (error %u)\n", static_cast<unsigned>(GetLastError()));
    return 1;
  }
  DOCINFOW doc{sizeof doc, o.docName.c_str(), nullptr, nullptr, 0};
  int job = StartDocW(dc, &doc);
  bool ok = job > 0;
  int pages = 0;
  if (!ok) error = "StartDoc failed (error " + std::to_string(GetLastError()) + ")";
  if (ok && o.sample) ok = rvprint::PrintSample(dc, &pages, &error);
  for (const auto& f : o.textFiles)
    if (ok) ok = rvprint::PrintTextFile(dc, f, &pages, &error);
  for (const auto& f : o.imageFiles)
    if (ok) ok = rvprint::PrintImageFile(dc, f, &pages, &error);
  if (ok) {
    if (EndDoc(dc) <= 0) {
      ok = false;
      error = "EndDoc failed (error " + std::to_string(GetLastError()) + ")";
    }
  } else if (job > 0) {
    AbortDoc(dc);
  }
  DeleteDC(dc);
  if (!ok) {
    std::fprintf(stderr, "rvprint: %s\n", error.c_str());
    return 1;
  }
  std::printf("job %d: %d %s printed on %s\n", job, pages, pages == 1 ? "page" : "pages", printerName.c_str());
  const std::string file = PortFile(port, job);
  if (!file.empty())
    std::printf("port file (%s): %s\n", winplat::ToUtf8(port).c_str(), file.c_str());
  else
    std::printf("port %s has not received the job yet\n", winplat::ToUtf8(port).c_str());
  return 0;
}
