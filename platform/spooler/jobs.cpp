// Jobs: StartDocPrinter spools into the machine's PRINTERS folder, EndDocPrinter hands the
// finished job to its port as ports/<port>/<job id>.prn. Job records are files, so every
// process of the machine sees the same queue.
#include <winplat/machine.h>
#include <winplat/paths.h>
#include <winplat/spooler_testing.h>
#include <winplat/text.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

#include "spooler_internal.h"

namespace winplat::spooler {
namespace {

std::mutex g_faultLock;
int g_faultCountdown = 0;
WriteFault g_fault = WriteFault::None;

std::filesystem::path SpoolFolder() {
  const auto& m = Machine();
  std::u16string win = m.IsNT() ? m.systemDir + u"\\spool\\PRINTERS" : m.windowsDir + u"\\SPOOL\\PRINTERS";
  auto resolved = ResolveWinPath(win);
  std::error_code ec;
  if (resolved) std::filesystem::create_directories(resolved->host, ec);
  return resolved ? resolved->host : Machine().root / "spool";
}

std::string JobStem(DWORD id) {
  char name[16];
  std::snprintf(name, sizeof name, "%05u", id);
  return name;
}

std::filesystem::path DataFile(DWORD id) { return SpoolFolder() / (JobStem(id) + ".SPL"); }
std::filesystem::path RecordFile(DWORD id) { return SpoolFolder() / (JobStem(id) + ".SHD"); }

struct Job {
  DWORD id = 0;
  std::u16string printer, document, datatype, user;
  DWORD status = 0;
  DWORD pages = 0;
  bool ended = false;  // the application has finished the document
  uint64_t submitted = 0;
};

bool SaveJob(const Job& job) {
  std::ostringstream out;
  out << "id=" << job.id << "\nprinter=" << ToUtf8(job.printer) << "\ndocument=" << ToUtf8(job.document)
      << "\ndatatype=" << ToUtf8(job.datatype) << "\nuser=" << ToUtf8(job.user) << "\nstatus=" << job.status
      << "\npages=" << job.pages << "\nended=" << job.ended << "\nsubmitted=" << job.submitted << "\n";
  auto temp = RecordFile(job.id).string() + ".tmp";
  {
    std::ofstream f(temp, std::ios::binary | std::ios::trunc);
    f << out.str();
    if (!f.flush()) return false;
  }
  std::error_code ec;
  std::filesystem::rename(temp, RecordFile(job.id), ec);
  return !ec;
}

std::optional<Job> LoadJob(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::map<std::string, std::string> values;
  std::string line;
  while (std::getline(in, line)) {
    auto eq = line.find('=');
    if (eq != std::string::npos) values[line.substr(0, eq)] = line.substr(eq + 1);
  }
  auto num = [&](const char* key) { return std::strtoull(values[key].c_str(), nullptr, 10); };
  Job job;
  // A record that names another job than its file is damaged: acting on it would touch that job.
  uint64_t id = num("id");
  if (!id || id > 0xFFFFFFFFu || file.filename() != JobStem(static_cast<DWORD>(id)) + ".SHD") return std::nullopt;
  job.id = static_cast<DWORD>(id);
  job.printer = FromUtf8(values["printer"]);
  job.document = FromUtf8(values["document"]);
  job.datatype = FromUtf8(values["datatype"]);
  job.user = FromUtf8(values["user"]);
  job.status = static_cast<DWORD>(num("status"));
  job.pages = static_cast<DWORD>(num("pages"));
  job.ended = num("ended") != 0;
  job.submitted = num("submitted");
  return job;
}

std::optional<Job> LoadJob(DWORD id) { return LoadJob(RecordFile(id)); }

std::vector<Job> QueuedJobs(const std::u16string& printer) {
  std::vector<Job> jobs;
  std::error_code ec;
  for (auto& entry : std::filesystem::directory_iterator(SpoolFolder(), ec)) {
    if (entry.path().extension() != ".SHD") continue;
    auto job = LoadJob(entry.path());
    if (job && EqualsNoCase(job->printer, printer)) jobs.push_back(*job);
  }
  std::sort(jobs.begin(), jobs.end(), [](const Job& a, const Job& b) { return a.id < b.id; });
  return jobs;
}

constexpr DWORD kLastJobId = 9999;

// The next id that no queued job holds (ids wrap, and the counter may be lost); 0 when all are taken.
DWORD NextJobId() {
  auto counter = Machine().RunDir() / "next-job-id";
  DWORD id = 1;
  {
    std::ifstream in(counter);
    in >> id;
    if (!in || id == 0 || id > kLastJobId) id = 1;
  }
  std::error_code ec;
  for (DWORD tries = 0; tries < kLastJobId; ++tries, id = id % kLastJobId + 1) {
    if (std::filesystem::exists(RecordFile(id), ec) || std::filesystem::exists(DataFile(id), ec)) continue;
    std::ofstream(counter, std::ios::trunc) << id % kLastJobId + 1 << "\n";
    return id;
  }
  return 0;
}

std::string PortFolderName(std::u16string_view port) {
  std::string name = ToUtf8(port);
  while (!name.empty() && name.back() == ':') name.pop_back();
  for (auto& c : name)
    if (std::strchr("\\/:*?\"<>| ", c) || static_cast<unsigned char>(c) < 0x20) c = '_';
  return name.empty() ? "_" : name;
}

std::filesystem::path PortFolder(std::u16string_view port) { return Machine().PortsDir() / PortFolderName(port); }

// Sends a finished, unpaused job to its printer's port and drops it from the queue; a
// paused printer holds its jobs.
void DeliverIfReady(const Job& job) {
  if (!job.ended || (job.status & JOB_STATUS_PAUSED)) return;
  if (DwordValue(PrinterKey(job.printer), u"Status") & PRINTER_STATUS_PAUSED) return;
  auto port = StringValue(PrinterKey(job.printer), u"Port").value_or(u"NUL");
  auto folder = PortFolder(port);
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  std::filesystem::rename(DataFile(job.id), folder / (std::to_string(job.id) + ".prn"), ec);
  if (ec) {
    std::filesystem::copy_file(DataFile(job.id), folder / (std::to_string(job.id) + ".prn"),
                               std::filesystem::copy_options::overwrite_existing, ec);
    std::filesystem::remove(DataFile(job.id), ec);
  }
  std::filesystem::remove(RecordFile(job.id), ec);
}

void RemoveJob(DWORD id) {
  std::error_code ec;
  std::filesystem::remove(DataFile(id), ec);
  std::filesystem::remove(RecordFile(id), ec);
}

// Drops a finished job; one still being spooled is marked so that the writer's next call
// fails and its EndDoc drops it. Under the queue lock.
void CancelJob(Job& job) {
  if (job.ended) {
    RemoveJob(job.id);
    return;
  }
  job.status |= JOB_STATUS_DELETING;
  SaveJob(job);
}

// The handle's open job, or null with the last error set.
std::shared_ptr<PrinterHandle> SpoolingPrinter(HANDLE h) {
  auto printer = LookupPrinter(h);
  if (!printer) return nullptr;
  if (!printer->jobId || !LoadJob(printer->jobId)) {
    printer->jobId = 0;
    SetLastError(ERROR_SPL_NO_STARTDOC);
    return nullptr;
  }
  return printer;
}

WriteFault TakeFault() {
  std::lock_guard guard(g_faultLock);
  if (g_fault == WriteFault::None || --g_faultCountdown > 0) return WriteFault::None;
  WriteFault fault = g_fault;
  g_fault = WriteFault::None;
  return fault;
}

}  // namespace

void InjectWriteFault(int k, WriteFault fault) {
  std::lock_guard guard(g_faultLock);
  g_faultCountdown = k;
  g_fault = fault;
}

void ClearWriteFaults() { InjectWriteFault(0, WriteFault::None); }

void PurgeJobs(const std::u16string& printer) {
  SpoolerLock lock;
  for (auto& job : QueuedJobs(printer)) CancelJob(job);
  FinishPendingDeletion(printer);
}

void DeliverHeldJobs(const std::u16string& printer) {
  SpoolerLock lock;
  for (auto& job : QueuedJobs(printer)) DeliverIfReady(job);
  FinishPendingDeletion(printer);
}

DWORD QueuedJobCount(const std::u16string& printer) {
  SpoolerLock lock;
  return static_cast<DWORD>(QueuedJobs(printer).size());
}

void RenameQueuedJobs(const std::u16string& from, const std::u16string& to) {
  SpoolerLock lock;
  for (auto& job : QueuedJobs(from)) {
    job.printer = to;
    SaveJob(job);
  }
}

std::vector<std::filesystem::path> PortOutput(const std::u16string& port) {
  std::vector<std::pair<unsigned long, std::filesystem::path>> files;
  std::error_code ec;
  for (auto& entry : std::filesystem::directory_iterator(PortFolder(port), ec)) {
    std::string stem = entry.path().stem().string();
    if (entry.path().extension() != ".prn" || stem.empty() || stem.size() > 9 ||
        stem.find_first_not_of("0123456789") != std::string::npos)
      continue;  // not a job's output
    files.emplace_back(std::stoul(stem), entry.path());
  }
  std::sort(files.begin(), files.end());
  std::vector<std::filesystem::path> out;
  for (auto& f : files) out.push_back(f.second);
  return out;
}

}  // namespace winplat::spooler

using namespace winplat::spooler;

DWORD WINAPI StartDocPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pDocInfo) {
  auto printer = LookupPrinter(hPrinter);
  if (!printer) return 0;
  if (printer->server) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  if (Level != 1 && Level != 2) {
    SetLastError(ERROR_INVALID_LEVEL);
    return 0;
  }
  if (printer->jobId) {
    SetLastError(ERROR_INVALID_PRINTER_STATE);  // one document per handle at a time
    return 0;
  }
  if (DwordValue(PrinterKey(printer->name), u"Status") & PRINTER_STATUS_PENDING_DELETION) {
    SetLastError(ERROR_PRINTER_DELETED);  // no new jobs for a printer on its way out
    return 0;
  }
  auto* info = reinterpret_cast<const DOC_INFO_1W*>(pDocInfo);
  Job job;
  {
    SpoolerLock lock;
    job.id = NextJobId();
    job.printer = printer->name;
    job.document = info && info->pDocName ? std::u16string(winplat::WideView(info->pDocName)) : u"";
    job.datatype = info && info->pDatatype ? std::u16string(winplat::WideView(info->pDatatype)) : u"RAW";
    job.user = winplat::Machine().userName;
    job.status = JOB_STATUS_SPOOLING;
    job.submitted = static_cast<uint64_t>(std::time(nullptr));
    bool spooled = job.id && std::ofstream(DataFile(job.id), std::ios::binary | std::ios::trunc) && SaveJob(job);
    if (!spooled) {
      if (job.id) RemoveJob(job.id);
      SetLastError(job.id ? ERROR_WRITE_FAULT : ERROR_NOT_ENOUGH_MEMORY);
      return 0;
    }
  }
  printer->jobId = job.id;
  return job.id;
}

BOOL WINAPI StartPagePrinter(HANDLE hPrinter) { return SpoolingPrinter(hPrinter) ? TRUE : FALSE; }

BOOL WINAPI EndPagePrinter(HANDLE hPrinter) {
  auto printer = SpoolingPrinter(hPrinter);
  if (!printer) return FALSE;
  SpoolerLock lock;
  auto job = LoadJob(printer->jobId);
  if (!job) return FALSE;
  ++job->pages;
  if (!SaveJob(*job)) {
    SetLastError(ERROR_WRITE_FAULT);
    return FALSE;
  }
  return TRUE;
}

BOOL WINAPI WritePrinter(HANDLE hPrinter, LPVOID pBuf, DWORD cbBuf, LPDWORD pcWritten) {
  if (pcWritten) *pcWritten = 0;
  auto printer = SpoolingPrinter(hPrinter);
  if (!printer) return FALSE;
  if (!pcWritten || (cbBuf && !pBuf)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto job = LoadJob(printer->jobId);
  if (!job || (job->status & JOB_STATUS_DELETING)) {
    SetLastError(ERROR_PRINT_CANCELLED);
    return FALSE;
  }
  DWORD count = cbBuf;
  switch (TakeFault()) {
    case WriteFault::Fail:
      SetLastError(ERROR_WRITE_FAULT);
      return FALSE;
    case WriteFault::Short:
      count = cbBuf / 2;
      break;
    case WriteFault::None:
      break;
  }
  std::ofstream out(DataFile(printer->jobId), std::ios::binary | std::ios::app);
  out.write(static_cast<const char*>(pBuf), count);
  if (!out) {
    SetLastError(ERROR_WRITE_FAULT);
    return FALSE;
  }
  *pcWritten = count;
  return TRUE;
}

BOOL WINAPI EndDocPrinter(HANDLE hPrinter) {
  auto printer = SpoolingPrinter(hPrinter);
  if (!printer) return FALSE;
  SpoolerLock lock;
  auto job = LoadJob(printer->jobId);
  printer->jobId = 0;
  if (!job) return FALSE;
  if (job->status & JOB_STATUS_DELETING) {
    RemoveJob(job->id);
  } else {
    job->ended = true;
    job->status &= ~JOB_STATUS_SPOOLING;
    SaveJob(*job);
    DeliverIfReady(*job);
  }
  FinishPendingDeletion(job->printer);
  return TRUE;
}

BOOL WINAPI AbortPrinter(HANDLE hPrinter) {
  auto printer = SpoolingPrinter(hPrinter);
  if (!printer) return FALSE;
  SpoolerLock lock;
  RemoveJob(printer->jobId);
  printer->jobId = 0;
  FinishPendingDeletion(printer->name);
  return TRUE;
}

BOOL WINAPI EnumJobsW(HANDLE hPrinter, DWORD FirstJob, DWORD NoJobs, DWORD Level, LPBYTE pJob, DWORD cbBuf,
                      LPDWORD pcbNeeded, LPDWORD pcReturned) {
  auto printer = LookupPrinter(hPrinter);
  if (!printer) return FALSE;
  if (!pcbNeeded || !pcReturned) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *pcReturned = 0;
  if (Level != 1) {
    SetLastError(ERROR_INVALID_LEVEL);
    return FALSE;
  }
  std::vector<Job> jobs;
  {
    SpoolerLock lock;
    jobs = QueuedJobs(printer->name);
  }
  size_t first = std::min<size_t>(FirstJob, jobs.size());
  size_t count = std::min<size_t>(NoJobs, jobs.size() - first);
  DWORD fixed = static_cast<DWORD>(count * sizeof(JOB_INFO_1W));
  std::u16string machine = u"\\\\" + winplat::Machine().computerName;
  auto packAll = [&](RecordPacker& pack, JOB_INFO_1W* out) {
    for (size_t i = 0; i < count; ++i) {
      const Job& j = jobs[first + i];
      JOB_INFO_1W info = {};
      info.JobId = j.id;
      info.pPrinterName = pack.String(j.printer);
      info.pMachineName = pack.String(machine);
      info.pUserName = pack.String(j.user);
      info.pDocument = pack.String(j.document);
      info.pDatatype = pack.String(j.datatype);
      info.Status = j.status;
      info.Priority = 1;
      info.Position = static_cast<DWORD>(first + i + 1);
      info.TotalPages = j.pages;
      std::time_t t = static_cast<std::time_t>(j.submitted);
      std::tm tm = {};
      gmtime_r(&t, &tm);
      info.Submitted = {static_cast<WORD>(tm.tm_year + 1900), static_cast<WORD>(tm.tm_mon + 1),
                        static_cast<WORD>(tm.tm_wday), static_cast<WORD>(tm.tm_mday), static_cast<WORD>(tm.tm_hour),
                        static_cast<WORD>(tm.tm_min), static_cast<WORD>(tm.tm_sec), 0};
      if (out) out[i] = info;
    }
  };
  RecordPacker measure(nullptr, 0, fixed);
  packAll(measure, nullptr);
  *pcbNeeded = measure.Used();
  if (cbBuf < measure.Used() || (!pJob && measure.Used())) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  RecordPacker pack(pJob, cbBuf, fixed);
  packAll(pack, reinterpret_cast<JOB_INFO_1W*>(pJob));
  *pcReturned = static_cast<DWORD>(count);
  return TRUE;
}

BOOL WINAPI SetJobW(HANDLE hPrinter, DWORD JobId, DWORD Level, LPBYTE pJob, DWORD Command) {
  (void)pJob;
  auto printer = LookupPrinter(hPrinter);
  if (!printer) return FALSE;
  if (Level != 0) {
    SetLastError(ERROR_INVALID_LEVEL);
    return FALSE;
  }
  SpoolerLock lock;
  auto job = LoadJob(JobId);
  if (!job || !winplat::EqualsNoCase(job->printer, printer->name)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  switch (Command) {
    case JOB_CONTROL_PAUSE:
      job->status |= JOB_STATUS_PAUSED;
      break;
    case JOB_CONTROL_RESUME:
      job->status &= ~JOB_STATUS_PAUSED;
      break;
    case JOB_CONTROL_RESTART:
      break;
    case JOB_CONTROL_CANCEL:
    case JOB_CONTROL_DELETE:
      CancelJob(*job);
      FinishPendingDeletion(job->printer);
      return TRUE;
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
  }
  SaveJob(*job);
  DeliverIfReady(*job);
  FinishPendingDeletion(job->printer);
  return TRUE;
}
