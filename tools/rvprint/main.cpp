// rvprint: prints the built-in sample document, text files or BMP images through a
// printer of the simulated machine, with device-mode fields set on the command line.
#include "rvprint.h"

#include <winplat/spooler/spooler_testing.h>
#include <winplat/text/text.h>

#include <cstdio>
#include <exception>
#include <filesystem>

namespace {

// The first call learns the length in characters, terminator included; the second fills the name,
// and the terminator is then cut off. Returns empty when the machine has no default.
std::u16string DefaultPrinter() {
  DWORD chars = 0;
  GetDefaultPrinterW(nullptr, &chars);
  if (!chars) return {};
  std::u16string name(chars, u'\0');
  if (!GetDefaultPrinterW(name.data(), &chars)) return {};
  name.resize(chars ? chars - 1 : 0);
  return name;
}

// The printer's port name from its level-2 record, or empty when that record cannot be read.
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
  // The job's file is named after its number: job 7 is looked for as 7.prn.
  const std::string name = std::to_string(job) + ".prn";
  for (const auto& file : winplat::spooler::PortOutput(port))
    if (file.filename() == name) return file.string();
  return {};
}

// Why the spooler holds the job, from its queue entry; empty when the job is not queued.
std::string HeldReason(const std::u16string& printerName, DWORD job) {
  HANDLE printer = nullptr;
  // Opens its own handle, because Run has closed its handle by now; if it cannot open, the job
  // reads as not queued.
  if (!OpenPrinterW(const_cast<LPWSTR>(printerName.c_str()), &printer, nullptr)) return {};
  std::string reason;
  DWORD needed = 0, count = 0;
  // Level-1 entries of every job from the first; this call only learns the buffer size.
  EnumJobsW(printer, 0, 0xFFFFFFFF, 1, nullptr, 0, &needed, &count);
  std::vector<BYTE> buffer(needed);
  if (needed && EnumJobsW(printer, 0, 0xFFFFFFFF, 1, buffer.data(), needed, &needed, &count)) {
    auto* jobs = reinterpret_cast<const JOB_INFO_1W*>(buffer.data());
    // The driver's status text wins; without it, the paused bit decides between "paused" and
    // "queued".
    for (DWORD i = 0; i < count; ++i)
      if (jobs[i].JobId == job)
        reason = jobs[i].pStatus ? winplat::ToUtf8(jobs[i].pStatus) : (jobs[i].Status & JOB_STATUS_PAUSED) ? "paused" : "queued";
  }
  ClosePrinter(printer);
  return reason;
}

// The document itself; the caller reports. `dc` has a started document when *job > 0.
bool PrintDocuments(HDC dc, const rvprint::Options& o, int* job, int* pages, std::string* error) {
  // No output file is named, so the job goes to the printer's port.
  DOCINFOW doc{sizeof doc, o.docName.c_str(), nullptr, nullptr, 0};
  *job = StartDocW(dc, &doc);
  if (*job <= 0) {
    *error = "StartDoc failed (error " + std::to_string(GetLastError()) + ")";
    return false;
  }
  bool ok = true;
  // The sample comes first, then the text files, then the images, each list in its order; the
  // first failure skips everything after it.
  if (o.sample) ok = rvprint::PrintSample(dc, pages, error);
  for (const auto& f : o.textFiles)
    if (ok) ok = rvprint::PrintTextFile(dc, f, pages, error);
  for (const auto& f : o.imageFiles)
    if (ok) ok = rvprint::PrintImageFile(dc, f, pages, error);
  const std::string deleted = "job " + std::to_string(*job) + " was deleted from the queue while it printed: it was not printed";
  if (!ok) {
    // The error code is read before AbortDoc, which could replace it; a cancelled print means the
    // job was deleted from the queue.
    const DWORD code = GetLastError();
    AbortDoc(dc);
    if (code == ERROR_PRINT_CANCELLED) *error = deleted;
    return false;
  }
  if (EndDoc(dc) > 0) return true;
  DWORD code = GetLastError();
  // A failed EndDoc is explained from the queue: a cancelled job no longer listed was deleted, a
  // listed job is held with its status, and anything else reports the raw code.
  std::string held = HeldReason(o.printer, static_cast<DWORD>(*job));
  if (code == ERROR_PRINT_CANCELLED && held.empty())
    *error = deleted;
  else if (!held.empty())
    *error = "job " + std::to_string(*job) + " was not printed: " + held + "; it stays in the queue";
  else
    *error = "EndDoc failed (error " + std::to_string(code) + "); job " + std::to_string(*job) + " was not printed";
  return false;
}

// Exit status: 2 for a bad command line, no printer to use or a refused setting; 1 for printer,
// driver or printing failures; 0 once the job is spooled, held or not.
int Run(int argc, char** argv) {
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
    DWORD code = GetLastError();
    if (code == ERROR_REGISTRY_CORRUPT || code == ERROR_REGISTRY_IO_FAILED)
      std::fprintf(stderr, "rvprint: the machine's registry is %s (error %u)\n",
                   code == ERROR_REGISTRY_CORRUPT ? "damaged" : "unreadable", static_cast<unsigned>(code));
    else
      std::fprintf(stderr, "rvprint: no printer \"%s\" (error %u)\n", printerName.c_str(),
                   static_cast<unsigned>(code));
    return 1;
  }
  std::vector<BYTE> devMode;
  bool badSetting = false;
  bool built = rvprint::BuildDevMode(printer, o.printer, o, &devMode, &error, &badSetting);
  // The port is read while the handle is still open; CreateDCW below takes the printer name and
  // the built block, which must stay alive for that call.
  const std::u16string port = PortOf(printer);
  ClosePrinter(printer);
  if (!built) {
    std::fprintf(stderr, "rvprint: %s\n", error.c_str());
    return badSetting ? 2 : 1;
  }
  HDC dc = CreateDCW(u"WINSPOOL", o.printer.c_str(), nullptr, reinterpret_cast<DEVMODEW*>(devMode.data()));
  if (!dc) {
    DWORD code = GetLastError();
    if (code == ERROR_INVALID_FORM_SIZE)
      std::fprintf(stderr,
                   "rvprint: the printer cannot print a page of this size (error %u): its job stream takes raster "
                   "lines of at most 30720 pixels and a paper of at most 65535 pixels each way, and the page needs "
                   "a printable area inside its margins\n",
                   static_cast<unsigned>(code));
    else
      std::fprintf(stderr, "rvprint: the printer's driver did not start (error %u)\n", static_cast<unsigned>(code));
    return 1;
  }
  int job = 0, pages = 0;
  bool ok = false;
  // An exception from printing still aborts a started job and frees the DC before it reaches main.
  try {
    ok = PrintDocuments(dc, o, &job, &pages, &error);
  } catch (...) {
    if (job > 0) AbortDoc(dc);  // the spool file goes with the job
    DeleteDC(dc);
    throw;
  }
  DeleteDC(dc);
  if (!ok) {
    std::fprintf(stderr, "rvprint: %s\n", error.c_str());
    return 1;
  }
  // A job paused meanwhile by someone else waits in the queue: not printed yet.
  const std::string counted = std::to_string(pages) + (pages == 1 ? " page" : " pages");
  // Checked after the DC is gone: a job still listed, for example one paused by another user, is
  // reported as waiting rather than printed.
  std::string held = HeldReason(o.printer, static_cast<DWORD>(job));
  if (!held.empty()) {
    std::printf("job %d spooled: %s on %s; it waits in the queue (%s)\n", job, counted.c_str(), printerName.c_str(),
                held.c_str());
    return 0;
  }
  std::printf("job %d printed: %s on %s\n", job, counted.c_str(), printerName.c_str());
  // The port may write its file after EndDoc returns, so a missing file is reported as not yet
  // received, not as an error.
  const std::string file = PortFile(port, job);
  if (!file.empty())
    std::printf("port file (%s): %s\n", winplat::ToUtf8(port).c_str(), file.c_str());
  else
    std::printf("port %s has not received the job yet\n", winplat::ToUtf8(port).c_str());
  return 0;
}

}  // namespace

// Any exception ends the run with status 1, with its message on stderr when it has one.
int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "rvprint: stopped: %s\n", e.what());
  } catch (...) {
    std::fprintf(stderr, "rvprint: stopped by an unexpected error\n");
  }
  return 1;
}
