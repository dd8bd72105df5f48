// Jobs: StartDocPrinter spools into the machine's PRINTERS folder, EndDocPrinter hands the
// finished job to its port as ports/<port>/<job id>.prn. Job records are files, so every
// process of the machine sees the same queue.
#include <winplat/files/host_files.h>
#include <winplat/machine/machine.h>
#include <winplat/machine/paths.h>
#include <winplat/spooler/spooler_jobs.h>
#include <winplat/spooler/spooler_testing.h>
#include <winplat/text/text.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <utility>

#include <sys/stat.h>

#include "../kernel/files/file_tables.h"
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
// While a document spools, its record's page count changes on every page: the new record goes
// into this spare, which then trades places with the record (see SwapFileWithBytes).
std::filesystem::path SpareRecordFile(DWORD id) { return SpoolFolder() / (JobStem(id) + ".SHD.spare"); }

struct Job {
  DWORD id = 0;
  std::u16string printer, document, datatype, user;
  DWORD status = 0;
  DWORD pages = 0;
  bool ended = false;  // the application has finished the document
  bool incomplete = false;  // the document did not reach the spooler whole: never delivered
  uint64_t submitted = 0;
  std::u16string reason;  // why a job with JOB_STATUS_ERROR is held
  files::Owner writer;    // the process spooling the document
  // Not ended and its writer is gone: no EndDoc will ever come. Not stored, seen on loading.
  bool aborted = false;
};

// One line of the record: a line break in a name would start another field.
std::string Field(const std::u16string& text) {
  std::string line = ToUtf8(text);
  for (auto& c : line)
    if (c == '\n' || c == '\r') c = ' ';
  return line;
}

// ERROR_SUCCESS or why the record could not be written; the old record then stays. Under the
// queue lock; `spare` for the writes of a spooling document (ended by EndSpooling).
DWORD SaveJob(const Job& job, bool spare = false) {
  // The writer in fixed widths: a record's size does not tell which process wrote it.
  char writer[48];
  std::snprintf(writer, sizeof writer, "%010d %020llu", job.writer.pid,
                static_cast<unsigned long long>(job.writer.start));
  std::ostringstream out;
  out << "id=" << job.id << "\nprinter=" << Field(job.printer) << "\ndocument=" << Field(job.document)
      << "\ndatatype=" << Field(job.datatype) << "\nuser=" << Field(job.user) << "\nstatus=" << job.status
      << "\npages=" << job.pages << "\nended=" << job.ended << "\nsubmitted=" << job.submitted
      << "\nreason=" << Field(job.reason) << "\nincomplete=" << job.incomplete << "\nwriter=" << writer << "\n";
  DWORD error = spare ? SwapFileWithBytes(RecordFile(job.id), SpareRecordFile(job.id), out.str())
                      : ReplaceFileWithBytes(RecordFile(job.id), out.str());
  // On a full disk the record is still updated where it lies: a held job must show why.
  if (error == ERROR_DISK_FULL && OverwriteFileInPlace(RecordFile(job.id), out.str()) == ERROR_SUCCESS)
    error = ERROR_SUCCESS;
  return error;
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
  job.reason = FromUtf8(values["reason"]);
  // Records written before the flag was kept say so in their reason alone.
  job.incomplete = num("incomplete") != 0 || values["reason"].rfind("incomplete:", 0) == 0;
  std::istringstream writer(values["writer"]);
  writer >> job.writer.pid >> job.writer.start;
  if (!job.ended && !files::Alive(job.writer)) {
    job.aborted = job.incomplete = true;
    job.status = (job.status & ~JOB_STATUS_SPOOLING) | JOB_STATUS_ERROR;
    job.reason = u"incomplete: the application ended before the document did";
  }
  return job;
}

std::optional<Job> LoadJob(DWORD id) { return LoadJob(RecordFile(id)); }

}  // namespace

std::optional<FileStamp> StampOf(const std::filesystem::path& file) {
  struct stat st {};
  if (stat(file.c_str(), &st) != 0) return std::nullopt;
  return FileStamp{static_cast<uint64_t>(st.st_ino), static_cast<uint64_t>(st.st_size),
                   static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
                   static_cast<int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec};
}

namespace {

void RemoveJob(DWORD id);

// Under the queue lock.
std::vector<Job> QueuedJobs(const std::u16string& printer) {
  std::vector<Job> jobs;
  std::error_code ec;
  for (auto& entry : std::filesystem::directory_iterator(SpoolFolder(), ec)) {
    if (entry.path().extension() != ".SHD") continue;
    auto job = LoadJob(entry.path());
    if (!job || !EqualsNoCase(job->printer, printer)) continue;
    // Its deletion waited for a writer that is gone.
    if (job->aborted && (job->status & JOB_STATUS_DELETING)) {
      RemoveJob(job->id);
      continue;
    }
    jobs.push_back(*job);
  }
  std::sort(jobs.begin(), jobs.end(), [](const Job& a, const Job& b) { return a.id < b.id; });
  return jobs;
}

// Ids go on as Windows' do: a port keeps every job's output under its id, and four digits
// would run out. Nine are what the file-name scans read back.
constexpr DWORD kLastJobId = 999999999;

// The folder name of a port: what a folder name cannot hold becomes '_', and a name too long
// for one folder is cut and told apart by a hash of the whole name.
std::string PortFolderName(std::u16string_view port);
std::filesystem::path PortFolder(std::u16string_view port) { return Machine().PortsDir() / PortFolderName(port); }

// Ids that must not be given again: queued jobs and jobs whose output a port still holds
// (a reused id would overwrite or confuse that port file).
bool IdTaken(DWORD id, const std::vector<std::filesystem::path>& portFolders) {
  std::error_code ec;
  if (std::filesystem::exists(RecordFile(id), ec) || std::filesystem::exists(DataFile(id), ec)) return true;
  std::string leaf = std::to_string(id) + ".prn";
  for (auto& folder : portFolders)
    if (std::filesystem::exists(folder / leaf, ec)) return true;
  return false;
}

// The highest job id the spool folder and the port folders know of, 0 when none.
DWORD HighestKnownId(const std::vector<std::filesystem::path>& portFolders) {
  DWORD highest = 0;
  auto consider = [&](const std::filesystem::path& file, const char* extension) {
    std::string stem = file.stem().string();
    if (file.extension() != extension || stem.empty() || stem.size() > 9 ||
        stem.find_first_not_of("0123456789") != std::string::npos)
      return;
    unsigned long id = std::stoul(stem);
    if (id <= kLastJobId) highest = std::max(highest, static_cast<DWORD>(id));
  };
  std::error_code ec;
  for (auto& entry : std::filesystem::directory_iterator(SpoolFolder(), ec)) consider(entry.path(), ".SHD");
  for (auto& folder : portFolders)
    for (auto& entry : std::filesystem::directory_iterator(folder, ec)) consider(entry.path(), ".prn");
  return highest;
}

// The next free id (ids wrap, and the counter may be lost); 0 when all are taken. Under the
// queue lock.
DWORD NextJobId() {
  auto counter = Machine().RunDir() / "next-job-id";
  std::vector<std::filesystem::path> portFolders;
  std::error_code ec;
  for (auto& entry : std::filesystem::directory_iterator(Machine().PortsDir(), ec))
    if (entry.is_directory(ec)) portFolders.push_back(entry.path());
  DWORD id = 0;
  {
    std::ifstream in(counter);
    in >> id;
    // A lost counter starts after every id the machine still knows.
    if (!in || id == 0 || id > kLastJobId) id = HighestKnownId(portFolders) % kLastJobId + 1;
  }
  for (DWORD tries = 0; tries < kLastJobId; ++tries, id = id % kLastJobId + 1) {
    if (IdTaken(id, portFolders)) continue;
    std::filesystem::create_directories(counter.parent_path(), ec);
    // A counter that cannot be saved costs a scan next time, never a reused id.
    ReplaceFileWithBytes(counter, std::to_string(id % kLastJobId + 1) + "\n");
    return id;
  }
  return 0;
}

std::string PortFolderName(std::u16string_view port) {
  std::string name = ToUtf8(port);
  while (!name.empty() && name.back() == ':') name.pop_back();
  for (auto& c : name)
    if (std::strchr("\\/:*?\"<>| ", c) || static_cast<unsigned char>(c) < 0x20) c = '_';
  if (name.empty() || name == "." || name == "..") return "_";
  constexpr size_t kLongest = 200;  // bytes: every host file system takes a name this long
  if (name.size() <= kLongest) return name;
  uint64_t hash = 1469598103934665603ULL;  // FNV-1a
  for (unsigned char c : name) hash = (hash ^ c) * 1099511628211ULL;
  char tail[24];
  std::snprintf(tail, sizeof tail, "~%016llx", static_cast<unsigned long long>(hash));
  size_t keep = kLongest - std::strlen(tail);
  while (keep > 0 && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80) --keep;  // whole characters
  return name.substr(0, keep) + tail;
}

std::u16string ErrorText(DWORD error) {
  switch (error) {
    case ERROR_DISK_FULL: return u"the disk is full";
    case ERROR_ACCESS_DENIED: return u"access denied";
    case ERROR_ALREADY_EXISTS: return u"the port already holds a file of this job id";
    case ERROR_PATH_NOT_FOUND: return u"the port folder cannot be made";
    case ERROR_FILENAME_EXCED_RANGE: return u"the port name is too long";
    default: return u"error " + FromUtf8(std::to_string(error));
  }
}

// Why a document could not be spooled whole; a missing folder there is not the port's.
std::u16string IncompleteText(DWORD error) {
  return error == ERROR_PATH_NOT_FOUND ? u"a folder it is written through does not exist" : ErrorText(error);
}

void RemoveRecord(DWORD id) {
  std::error_code ec;
  std::filesystem::remove(RecordFile(id), ec);
  std::filesystem::remove(SpareRecordFile(id), ec);
}

// Sends a finished, unpaused job to its printer's port and drops it from the queue; a
// paused job or printer holds it, with its record saved. A job that cannot be delivered
// stays queued with JOB_STATUS_ERROR and the reason; its spool file is kept. ERROR_SUCCESS,
// or why the job is held.
DWORD DeliverIfReady(Job& job) {
  if (!job.ended || job.incomplete || (job.status & JOB_STATUS_PAUSED) ||
      (DwordValue(PrinterKey(job.printer), u"Status") & PRINTER_STATUS_PAUSED))
    return SaveJob(job);
  auto port = StringValue(PrinterKey(job.printer), u"Port").value_or(u"NUL");
  auto folder = PortFolder(port);
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  DWORD error = MoveFileNoReplace(DataFile(job.id), folder / (std::to_string(job.id) + ".prn"));
  if (error == ERROR_SUCCESS) {
    RemoveRecord(job.id);
    return ERROR_SUCCESS;
  }
  job.status |= JOB_STATUS_ERROR;
  job.reason = u"not delivered to " + port + u": " + ErrorText(error);
  SaveJob(job);  // when even this fails, the job stays queued under its last record
  return error;
}

void RemoveJob(DWORD id) {
  std::error_code ec;
  std::filesystem::remove(DataFile(id), ec);
  RemoveRecord(id);
}

// Drops a finished or aborted job; one still being spooled is marked so that the writer's
// next call fails and its EndDoc drops it. Under the queue lock.
void CancelJob(Job& job) {
  if (job.ended || job.aborted) {
    RemoveJob(job.id);
    return;
  }
  job.status |= JOB_STATUS_DELETING;
  SaveJob(job);  // when it cannot be marked, the writer's EndDoc still delivers it
}

// Forgets the handle's document; ERROR_SUCCESS, or what closing its spool file found.
DWORD EndSpooling(PrinterHandle& printer) {
  std::error_code ec;
  if (printer.jobId) std::filesystem::remove(SpareRecordFile(printer.jobId), ec);
  printer.jobId = 0;
  printer.jobRecord.clear();
  printer.recordSeen.reset();
  printer.wantedSeen.reset();
  return printer.spool.Close();
}

// The handle's open job, or null with the last error set.
std::shared_ptr<PrinterHandle> SpoolingPrinter(HANDLE h) {
  auto printer = LookupPrinter(h);
  if (!printer) return nullptr;
  // Under the lock: the record's spare is written in place (see SaveJob).
  SpoolerLock lock;
  if (!printer->jobId || !LoadJob(printer->jobId)) {
    EndSpooling(*printer);
    SetLastError(ERROR_SPL_NO_STARTDOC);
    return nullptr;
  }
  return printer;
}

// A page call on a job deleted from the queue while it spools fails, as its writes do.
BOOL PageCall(HANDLE h, bool endsPage) {
  auto printer = SpoolingPrinter(h);
  if (!printer) return FALSE;
  SpoolerLock lock;
  auto job = LoadJob(printer->jobId);
  if (!job) return FALSE;
  if (job->status & JOB_STATUS_DELETING) {
    SetLastError(ERROR_PRINT_CANCELLED);
    return FALSE;
  }
  if (!endsPage) return TRUE;
  ++job->pages;
  if (DWORD error = SaveJob(*job, true)) {
    SetLastError(error);
    return FALSE;
  }
  return TRUE;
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

void MarkJobIncomplete(HANDLE printer, DWORD error) {
  if (auto handle = LookupPrinter(printer); handle && handle->jobId) handle->lostWrite = error ? error : ERROR_GEN_FAILURE;
}

bool JobCancelled(HANDLE printer) {
  auto handle = LookupPrinter(printer);
  if (!handle || !handle->jobId) return false;
  // The record is read again only when it changed since it was last found wanted. This has
  // a stamp of its own: the driver's writes may run on other threads.
  auto stamp = StampOf(handle->jobRecord);
  if (stamp && stamp == handle->wantedSeen) return false;
  SpoolerLock lock;
  auto job = LoadJob(handle->jobId);
  const bool deleting = job && (job->status & JOB_STATUS_DELETING);
  handle->wantedSeen = deleting ? std::nullopt : stamp;
  return deleting;
}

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

void DropAbortedJobs() {
  SpoolerLock lock;
  std::error_code ec;
  std::vector<std::filesystem::path> files;
  for (auto& entry : std::filesystem::directory_iterator(SpoolFolder(), ec)) files.push_back(entry.path());
  for (auto& file : files) {
    if (file.extension() == ".SHD") {
      if (auto job = LoadJob(file); job && job->aborted) RemoveJob(job->id);
      continue;
    }
    // Data and spare records of a job without a record: a writer killed while its job began.
    auto stem = file.filename().string();
    stem = stem.substr(0, stem.find('.'));
    if (stem.size() < 5 || stem.size() > 9 || stem.find_first_not_of("0123456789") != std::string::npos) continue;
    if (!std::filesystem::exists(RecordFile(static_cast<DWORD>(std::stoul(stem))), ec))
      std::filesystem::remove(file, ec);
  }
  for (auto& name : PrinterNames()) FinishPendingDeletion(name);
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
    job.writer = winplat::files::Self();
    job.status = JOB_STATUS_SPOOLING;
    job.submitted = static_cast<uint64_t>(std::time(nullptr));
    DWORD error = job.id ? winplat::ReplaceFileWithBytes(DataFile(job.id), "") : ERROR_NOT_ENOUGH_MEMORY;
    if (error == ERROR_SUCCESS) error = SaveJob(job);
    // Open once for the whole document: every write appends to it.
    if (error == ERROR_SUCCESS) error = printer->spool.Open(DataFile(job.id));
    if (error != ERROR_SUCCESS) {
      printer->spool.Close();
      if (job.id) RemoveJob(job.id);
      SetLastError(error == ERROR_DISK_FULL || error == ERROR_NOT_ENOUGH_MEMORY ? error : ERROR_WRITE_FAULT);
      return 0;
    }
  }
  printer->jobId = job.id;
  printer->lostWrite = 0;
  printer->jobRecord = RecordFile(job.id);
  printer->recordSeen.reset();
  printer->wantedSeen.reset();
  return job.id;
}

BOOL WINAPI StartPagePrinter(HANDLE hPrinter) { return PageCall(hPrinter, false); }

BOOL WINAPI EndPagePrinter(HANDLE hPrinter) { return PageCall(hPrinter, true); }

BOOL WINAPI WritePrinter(HANDLE hPrinter, LPVOID pBuf, DWORD cbBuf, LPDWORD pcWritten) {
  if (pcWritten) *pcWritten = 0;
  auto printer = LookupPrinter(hPrinter);
  if (!printer) return FALSE;
  if (!printer->jobId) {
    SetLastError(ERROR_SPL_NO_STARTDOC);
    return FALSE;
  }
  // The job record is read again only when it changed since the last write (a cancel, a
  // pause, a removal by another process); a document writes many times between changes.
  auto stamp = StampOf(printer->jobRecord);
  if (!stamp || stamp != printer->recordSeen) {
    if (!SpoolingPrinter(hPrinter)) return FALSE;
    SpoolerLock lock;
    auto job = LoadJob(printer->jobId);
    printer->recordSeen = job && !(job->status & JOB_STATUS_DELETING) ? stamp : std::nullopt;
  }
  if (!pcWritten || (cbBuf && !pBuf)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!printer->recordSeen) {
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
  // Nothing of a failed write stays in the spool file: the caller knows what it holds.
  if (DWORD error = printer->spool.Append(pBuf, count)) {
    // The writer may go on regardless; the job is then not whole and is never delivered as if it were.
    printer->lostWrite = error;
    SetLastError(error);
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
  DWORD closed = EndSpooling(*printer);
  DWORD lost = std::exchange(printer->lostWrite, 0);
  if (!lost) lost = closed;  // the last writes may only fail at the close
  if (!job) return FALSE;
  DWORD error = ERROR_SUCCESS;
  if (job->status & JOB_STATUS_DELETING) {
    // Deleted while it spooled: gone, and the writer is told that it was not printed.
    RemoveJob(job->id);
    error = ERROR_PRINT_CANCELLED;
  } else if (lost) {
    // Held with what it has, never to be delivered: a deletion drops it.
    job->ended = true;
    job->incomplete = true;
    job->status = (job->status & ~JOB_STATUS_SPOOLING) | JOB_STATUS_ERROR;
    job->reason = u"incomplete: the document could not be spooled whole (" + IncompleteText(lost) + u")";
    SaveJob(*job);
    error = lost;
  } else {
    job->ended = true;
    job->status &= ~JOB_STATUS_SPOOLING;
    // Delivery does not need the record saved first; a job it cannot take keeps one.
    error = DeliverIfReady(*job);
  }
  FinishPendingDeletion(job->printer);
  if (error != ERROR_SUCCESS) {
    SetLastError(error);
    return FALSE;
  }
  return TRUE;
}

BOOL WINAPI AbortPrinter(HANDLE hPrinter) {
  auto printer = SpoolingPrinter(hPrinter);
  if (!printer) return FALSE;
  SpoolerLock lock;
  RemoveJob(printer->jobId);
  EndSpooling(*printer);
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
      info.pStatus = j.reason.empty() ? nullptr : pack.String(j.reason);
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
      // Tries a held job's delivery again; a document that never reached the spooler whole
      // would print cut short.
      if (job->incomplete) {
        SetLastError(ERROR_INVALID_PRINTER_STATE);
        return FALSE;
      }
      job->status &= ~JOB_STATUS_ERROR;
      job->reason.clear();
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
  if (DWORD error = DeliverIfReady(*job)) {
    FinishPendingDeletion(job->printer);
    SetLastError(error);
    return FALSE;
  }
  FinishPendingDeletion(job->printer);
  return TRUE;
}
