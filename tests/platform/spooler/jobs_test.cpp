/*
 * Drives the spooler's job path end to end on an emulated machine. A document is started, written
 * and ended on a printer handle. Its job lives in the spool folder as a .SHD record and a .SPL
 * data file, named by the id zero-padded to five digits, and an ended, unpaused job goes to an
 * <id>.prn file in the port's output folder. The fixture installs the model printer on LPT1: and
 * keeps one handle open, and its helpers start RAW documents, list jobs and spool files, and edit
 * records. The tests cover pausing, cancelling, purging, write faults, blocked ports, id reuse,
 * stray files, incomplete documents and writers that died, each checked through the queue, the
 * spool folder and the port output.
 */
#include <win/windows.h>
#include <winplat/machine/machine.h>
#include <winplat/machine/paths.h>
#include <winplat/machine/registry_store.h>
#include <winplat/spooler/spooler_jobs.h>
#include <winplat/spooler/spooler_testing.h>
#include <winplat/text/text.h>

#include <model_printer.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <fstream>
#include <iterator>
#include <regex>
#include <vector>

#include "machine_fixture.h"

namespace {

class JobsTest : public rvtest::MachineTest {
 protected:
  // Installs the model printer from a fresh temp folder onto LPT1: and opens printer_ with default
  // access; tests write through printer_ unless they open their own handle.
  void SetUp() override {
    rvtest::MachineTest::SetUp();
    std::string error;
    ASSERT_TRUE(rvinstall::InstallModelPrinter(rvtest::MakeTempFolder("nopackage"), u"RV4400", u"LPT1:", &error))
        << error;
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"RV4400"), &printer_, nullptr));
  }
  void TearDown() override {
    // Clears injected write faults before closing, so a fault that a test did not use up cannot
    // carry into the next test.
    winplat::spooler::ClearWriteFaults();
    ClosePrinter(printer_);
    rvtest::MachineTest::TearDown();
  }
  // Starts a RAW document on printer_ and returns the job id, or 0 when StartDocPrinterW fails;
  // the char16_t name is reinterpreted as LPWSTR.
  DWORD Start(const char16_t* name) {
    DOC_INFO_1W doc = {const_cast<LPWSTR>(reinterpret_cast<LPCWSTR>(name)), nullptr, const_cast<LPWSTR>(u"RAW")};
    return StartDocPrinterW(printer_, 1, reinterpret_cast<LPBYTE>(&doc));
  }
  // Returns up to 100 level-1 jobs. Their string pointers point into `storage`, which the caller
  // owns and must keep alive while using the result; the extra byte means the buffer is never
  // empty, even when needed is 0.
  std::vector<JOB_INFO_1W> Jobs(std::vector<BYTE>& storage) {
    DWORD needed = 0, count = 0;
    EnumJobsW(printer_, 0, 100, 1, nullptr, 0, &needed, &count);
    storage.assign(needed + 1, 0);
    EXPECT_TRUE(EnumJobsW(printer_, 0, 100, 1, storage.data(), needed, &needed, &count));
    auto* j = reinterpret_cast<JOB_INFO_1W*>(storage.data());
    return std::vector<JOB_INFO_1W>(j, j + count);
  }
  // Host path of the machine's spool\PRINTERS folder; the dereference assumes that ResolveWinPath
  // succeeds.
  static std::filesystem::path SpoolFolder() {
    return winplat::ResolveWinPath(winplat::Machine().systemDir + u"\\spool\\PRINTERS")->host;
  }
  // The spool folder's file names, sorted, and what a queued job keeps there.
  static std::vector<std::string> SpooledFiles() {
    std::vector<std::string> names;
    // Directory order is unspecified, so the names are sorted before they are compared with
    // JobFiles.
    for (auto& e : std::filesystem::directory_iterator(SpoolFolder())) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  // Names a job's two spool files, already in sorted order, since 'H' sorts before 'P'. For
  // example id 7 gives 00007.SHD and 00007.SPL, and id 123456 gives 123456.SHD; 16 characters fit
  // any DWORD.
  static std::vector<std::string> JobFiles(DWORD id) {
    char stem[16];
    std::snprintf(stem, sizeof stem, "%05u", id);
    return {std::string(stem) + ".SHD", std::string(stem) + ".SPL"};
  }
  static void Write(const std::filesystem::path& p, const std::string& text) {
    std::filesystem::create_directories(p.parent_path());
    // Creates any missing parent folders first, and writes in binary so the text lands byte for
    // byte.
    std::ofstream(p, std::ios::binary) << text;
  }
  // A finished job held in the queue by a pause.
  DWORD HeldJob(const char16_t* name, const char* data) {
    DWORD id = Start(name);
    DWORD written = 0;
    // The job is paused before the data and before EndDocPrinter, so the finished job stays queued
    // instead of being delivered.
    EXPECT_TRUE(SetJobW(printer_, id, 0, nullptr, JOB_CONTROL_PAUSE));
    EXPECT_TRUE(WritePrinter(printer_, const_cast<char*>(data), static_cast<DWORD>(std::strlen(data)), &written));
    EXPECT_TRUE(EndDocPrinter(printer_));
    return id;
  }
  static std::string Read(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Drops the lines of a job's record that start with `key=`, and adds `line` when not empty.
  static void EditRecord(DWORD id, const std::string& key, const std::string& line = "") {
    auto record = SpoolFolder() / JobFiles(id)[0];
    // The pattern matches at the start of the text or after a newline and removes that newline
    // along with the line. For example, with key "writer", "id=5\nwriter=1 2\nended=1\n" becomes
    // "id=5\nended=1\n".
    std::string text = std::regex_replace(Read(record), std::regex("(^|\n)" + key + "=[^\n]*"), "");
    // An empty `line` only removes; otherwise the new line is appended after the rest of the
    // record.
    Write(record, line.empty() ? text : text + line + "\n");
  }
  // Used by Start, Jobs and HeldJob; opened in SetUp and closed in TearDown.
  HANDLE printer_ = nullptr;
};

TEST_F(JobsTest, AFinishedJobReachesItsPortFile) {
  DWORD id = Start(u"Report");
  ASSERT_NE(id, 0u);
  std::vector<BYTE> storage;
  auto queued = Jobs(storage);
  ASSERT_EQ(queued.size(), 1u);
  EXPECT_EQ(std::u16string(queued[0].pDocument), u"Report");
  // Until EndDocPrinter the job is listed with JOB_STATUS_SPOOLING.
  EXPECT_TRUE(queued[0].Status & JOB_STATUS_SPOOLING);
  DWORD written = 0;
  ASSERT_TRUE(WritePrinter(printer_, const_cast<char*>("abc"), 3, &written));
  EXPECT_EQ(written, 3u);
  ASSERT_TRUE(WritePrinter(printer_, const_cast<char*>("def"), 3, &written));
  // EndPagePrinter succeeds here even though StartPagePrinter was never called.
  ASSERT_TRUE(EndPagePrinter(printer_));
  ASSERT_TRUE(EndDocPrinter(printer_));
  // Once ended, the unpaused job is delivered at once and leaves the queue.
  EXPECT_TRUE(Jobs(storage).empty());
  auto out = winplat::spooler::PortOutput(u"LPT1:");
  ASSERT_EQ(out.size(), 1u);
  // The port file uses the plain job id, without the five-digit padding of the spool files.
  EXPECT_EQ(out[0].filename().string(), std::to_string(id) + ".prn");
  EXPECT_EQ(Read(out[0]), "abcdef");
  // Without a document, writing fails.
  EXPECT_FALSE(WritePrinter(printer_, const_cast<char*>("x"), 1, &written));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SPL_NO_STARTDOC));
}

// The record counts the pages as they end, and only the record and the data stay in the spool
// folder once the document ends; a cancel from another handle between pages still stops the
// writer.
TEST_F(JobsTest, PagesAreCountedAsTheySpoolAndOnlyTheJobsFilesStay) {
  DWORD id = Start(u"Pages");
  ASSERT_NE(id, 0u);
  // Paused so that the ended job stays queued and its spool files can be inspected.
  ASSERT_TRUE(SetJobW(printer_, id, 0, nullptr, JOB_CONTROL_PAUSE));
  std::vector<BYTE> storage;
  DWORD written = 0;
  for (DWORD page = 1; page <= 3; ++page) {
    ASSERT_TRUE(StartPagePrinter(printer_));
    ASSERT_TRUE(WritePrinter(printer_, const_cast<char*>("page"), 4, &written));
    ASSERT_TRUE(EndPagePrinter(printer_));
    auto queued = Jobs(storage);
    ASSERT_EQ(queued.size(), 1u);
    // TotalPages goes up with each EndPagePrinter, before the document ends.
    EXPECT_EQ(queued[0].TotalPages, page);
  }
  ASSERT_TRUE(EndDocPrinter(printer_));
  // Only the record and the data file remain, with nothing left beside them.
  EXPECT_EQ(SpooledFiles(), JobFiles(id));

  HANDLE other = nullptr;
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"RV4400"), &other, nullptr));
  // A second document on printer_, cancelled from `other` between pages.
  DWORD next = Start(u"Cancelled");
  ASSERT_TRUE(EndPagePrinter(printer_));
  ASSERT_TRUE(SetJobW(other, next, 0, nullptr, JOB_CONTROL_CANCEL));
  // Every call of the writer's document now says that the job was deleted.
  EXPECT_FALSE(WritePrinter(printer_, const_cast<char*>("x"), 1, &written));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PRINT_CANCELLED));
  EXPECT_FALSE(StartPagePrinter(printer_));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PRINT_CANCELLED));
  EXPECT_FALSE(EndPagePrinter(printer_));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PRINT_CANCELLED));
  EXPECT_FALSE(EndDocPrinter(printer_));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PRINT_CANCELLED));
  // The paused "Pages" job is still listed while the cancelled one is gone, so one job remains.
  EXPECT_EQ(Jobs(storage).size(), 1u);
  ClosePrinter(other);
}

// Each handle keeps its document's spool file open: two documents written in turns stay apart,
// and a job whose record vanished behind the writer's back takes no more writes.
TEST_F(JobsTest, InterleavedDocumentsKeepTheirOwnBytes) {
  HANDLE other = nullptr;
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"RV4400"), &other, nullptr));
  DOC_INFO_1W doc = {const_cast<LPWSTR>(u"Second"), nullptr, nullptr};
  DWORD first = Start(u"First");
  // The second document is started on its own handle, so two jobs spool at the same time.
  DWORD second = StartDocPrinterW(other, 1, reinterpret_cast<LPBYTE>(&doc));
  ASSERT_NE(first, 0u);
  ASSERT_NE(second, 0u);
  DWORD written = 0;
  // Writes alternate between the handles, and each spool file must get only its own bytes: three
  // times "aa" and three times "b".
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(WritePrinter(printer_, const_cast<char*>("aa"), 2, &written));
    ASSERT_TRUE(WritePrinter(other, const_cast<char*>("b"), 1, &written));
  }
  ASSERT_TRUE(EndDocPrinter(other));
  ASSERT_TRUE(EndDocPrinter(printer_));
  auto out = winplat::spooler::PortOutput(u"LPT1:");
  ASSERT_EQ(out.size(), 2u);
  // The expected order follows the ids: the lower id's output comes first.
  EXPECT_EQ(Read(out[first < second ? 0 : 1]), "aaaaaa");
  EXPECT_EQ(Read(out[first < second ? 1 : 0]), "bbb");

  DWORD gone = Start(u"Gone");
  ASSERT_TRUE(WritePrinter(printer_, const_cast<char*>("x"), 1, &written));
  char stem[16];
  std::snprintf(stem, sizeof stem, "%05u.SHD", gone);
  // Removing the .SHD record under an open document makes the next write report
  // ERROR_SPL_NO_STARTDOC, and the end delivers nothing, so the port still holds two files.
  ASSERT_TRUE(std::filesystem::remove(SpoolFolder() / stem));
  EXPECT_FALSE(WritePrinter(printer_, const_cast<char*>("y"), 1, &written));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SPL_NO_STARTDOC));
  EXPECT_FALSE(EndDocPrinter(printer_));
  EXPECT_EQ(winplat::spooler::PortOutput(u"LPT1:").size(), 2u);
  ClosePrinter(other);
}

TEST_F(JobsTest, InjectedWriteFaultsAndShortWrites) {
  ASSERT_NE(Start(u"Faulty"), 0u);
  DWORD written = 0;
  // With this fault, the first write goes through whole and the second reports only 2 of its 4
  // bytes written.
  winplat::spooler::InjectWriteFault(2, winplat::spooler::WriteFault::Short);
  ASSERT_TRUE(WritePrinter(printer_, const_cast<char*>("1234"), 4, &written));
  EXPECT_EQ(written, 4u);
  ASSERT_TRUE(WritePrinter(printer_, const_cast<char*>("5678"), 4, &written));
  EXPECT_EQ(written, 2u);
  // The next write fails outright and reports 0 bytes written.
  winplat::spooler::InjectWriteFault(1, winplat::spooler::WriteFault::Fail);
  EXPECT_FALSE(WritePrinter(printer_, const_cast<char*>("9"), 1, &written));
  EXPECT_EQ(written, 0u);
  ASSERT_TRUE(EndDocPrinter(printer_));
  // The port receives exactly what was reported written, 4 + 2 bytes and nothing from the failed
  // write, and the document still ends normally.
  EXPECT_EQ(Read(winplat::spooler::PortOutput(u"LPT1:").at(0)), "123456");
}

TEST_F(JobsTest, PausedJobsWaitAndCancelledJobsVanish) {
  DWORD id = Start(u"Held");
  ASSERT_TRUE(SetJobW(printer_, id, 0, nullptr, JOB_CONTROL_PAUSE));
  DWORD written = 0;
  ASSERT_TRUE(WritePrinter(printer_, const_cast<char*>("held"), 4, &written));
  ASSERT_TRUE(EndDocPrinter(printer_));
  std::vector<BYTE> storage;
  auto jobs = Jobs(storage);
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_TRUE(jobs[0].Status & JOB_STATUS_PAUSED);
  // While the job is paused, nothing reaches the port.
  EXPECT_TRUE(winplat::spooler::PortOutput(u"LPT1:").empty());
  ASSERT_TRUE(SetJobW(printer_, id, 0, nullptr, JOB_CONTROL_RESUME));
  // Resuming delivers the job at once.
  EXPECT_EQ(winplat::spooler::PortOutput(u"LPT1:").size(), 1u);

  // Cancelled while spooling: the next write fails, the end says so and nothing reaches the
  // port.
  DWORD second = Start(u"Dropped");
  ASSERT_TRUE(SetJobW(printer_, second, 0, nullptr, JOB_CONTROL_CANCEL));
  EXPECT_FALSE(WritePrinter(printer_, const_cast<char*>("x"), 1, &written));
  EXPECT_FALSE(EndDocPrinter(printer_));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PRINT_CANCELLED));
  EXPECT_EQ(winplat::spooler::PortOutput(u"LPT1:").size(), 1u);
  EXPECT_TRUE(Jobs(storage).empty());
  // An id that was never queued cannot be cancelled.
  EXPECT_FALSE(SetJobW(printer_, 9999, 0, nullptr, JOB_CONTROL_CANCEL));

  // A handle closed with its document still open leaves no job behind.
  HANDLE other = nullptr;
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"RV4400"), &other, nullptr));
  DOC_INFO_1W doc = {const_cast<LPWSTR>(u"Left open"), nullptr, nullptr};
  ASSERT_NE(StartDocPrinterW(other, 1, reinterpret_cast<LPBYTE>(&doc)), 0u);
  ASSERT_TRUE(ClosePrinter(other));
  EXPECT_TRUE(Jobs(storage).empty());

  DWORD third = Start(u"Aborted");
  ASSERT_NE(third, 0u);
  // AbortPrinter ends the document open on printer_ and drops its job.
  ASSERT_TRUE(AbortPrinter(printer_));
  EXPECT_TRUE(Jobs(storage).empty());
}

TEST_F(JobsTest, ANewJobNeverTakesTheIdOfAQueuedOne) {
  DWORD held = HeldJob(u"Held", "first");
  // The counter comes round to the held job's id again (wrapped, or its file lost).
  Write(winplat::Machine().RunDir() / "next-job-id", std::to_string(held) + "\n");
  DWORD next = Start(u"Next");
  ASSERT_NE(next, 0u);
  EXPECT_NE(next, held);
  ASSERT_TRUE(EndDocPrinter(printer_));
  // Resuming the held job puts both outputs on the port, each under its own id.
  ASSERT_TRUE(SetJobW(printer_, held, 0, nullptr, JOB_CONTROL_RESUME));
  auto out = winplat::spooler::PortOutput(u"LPT1:");
  ASSERT_EQ(out.size(), 2u);
  // Output order follows the ids, so the held data comes first only when its id is lower.
  EXPECT_EQ(Read(out[held < next ? 0 : 1]), "first");
}

// A job the port cannot take stays queued, whole, with the reason; nothing else stays in the
// spool folder, earlier output is untouched, and a restart delivers it once the fault is gone.
TEST_F(JobsTest, AJobThatCannotReachItsPortStaysQueuedWithTheReason) {
  DWORD first = Start(u"First");
  DWORD written = 0;
  ASSERT_TRUE(WritePrinter(printer_, const_cast<char*>("first"), 5, &written));
  ASSERT_TRUE(EndDocPrinter(printer_));
  const auto ports = winplat::Machine().PortsDir();
  const auto earlier = ports / "LPT1" / (std::to_string(first) + ".prn");
  // Each case blocks delivery in its own way and returns the path to remove to unblock it. It also
  // gives the error EndDocPrinter must report and a phrase expected in the job's status text.
  struct Case {
    const char* name;
    std::function<std::filesystem::path(DWORD id)> block;  // returns what to remove to mend it
    DWORD error;
    const char* reason;
  } cases[] = {
      {"a file where the port folder belongs",
       [&](DWORD) {
         // Moves the printer to LPT2: through its registry key and puts a plain file where the
         // LPT2 output folder belongs, so that folder cannot be used.
         winplat::registry::SetValue(winplat::registry::Hive::LocalMachine,
                                     u"SYSTEM\\CurrentControlSet\\Control\\Print\\Printers\\RV4400", u"Port",
                                     winplat::registry::StringValue(u"LPT2:"));
         Write(ports / "LPT2", "in the way");
         return ports / "LPT2";
       },
       ERROR_PATH_NOT_FOUND, "not delivered to LPT2:"},
      {"a port file of the same id",
       [&](DWORD id) {
         // Sets the port back to LPT1:, since the first case left it on LPT2:, then takes the
         // exact file name the job would be delivered to.
         winplat::registry::SetValue(winplat::registry::Hive::LocalMachine,
                                     u"SYSTEM\\CurrentControlSet\\Control\\Print\\Printers\\RV4400", u"Port",
                                     winplat::registry::StringValue(u"LPT1:"));
         Write(ports / "LPT1" / (std::to_string(id) + ".prn"), "someone else's");
         return ports / "LPT1" / (std::to_string(id) + ".prn");
       },
       ERROR_ALREADY_EXISTS, "already holds a file of this job id"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DWORD id = Start(u"Blocked");
    ASSERT_NE(id, 0u);
    ASSERT_TRUE(WritePrinter(printer_, const_cast<char*>("whole job"), 9, &written));
    // The block is set after the data is written and before EndDocPrinter, so the failure happens
    // at delivery, not while spooling.
    auto mend = c.block(id);
    EXPECT_FALSE(EndDocPrinter(printer_));
    EXPECT_EQ(GetLastError(), c.error);
    std::vector<BYTE> storage;
    auto jobs = Jobs(storage);
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].JobId, id);
    EXPECT_TRUE(jobs[0].Status & JOB_STATUS_ERROR);
    ASSERT_NE(jobs[0].pStatus, nullptr);
    EXPECT_NE(winplat::ToUtf8(jobs[0].pStatus).find(c.reason), std::string::npos) << winplat::ToUtf8(jobs[0].pStatus);
    // Only the blocked job's own two files remain in the spool folder.
    EXPECT_EQ(SpooledFiles(), JobFiles(id));
    // Still blocked: a restart fails and keeps the job.
    EXPECT_FALSE(SetJobW(printer_, id, 0, nullptr, JOB_CONTROL_RESTART));
    EXPECT_EQ(Jobs(storage).size(), 1u);
    // The earlier job's delivered output is untouched by the failed attempt.
    EXPECT_EQ(Read(earlier), "first");
    std::string blocker = Read(mend);
    std::filesystem::remove(mend);
    // With the obstacle gone, a restart delivers the whole data and empties the queue.
    EXPECT_TRUE(SetJobW(printer_, id, 0, nullptr, JOB_CONTROL_RESTART));
    EXPECT_TRUE(Jobs(storage).empty());
    // The first case delivers to LPT2: and the second to LPT1:.
    auto out = winplat::spooler::PortOutput(c.error == ERROR_PATH_NOT_FOUND ? u"LPT2:" : u"LPT1:");
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(Read(out.back()), "whole job");
    EXPECT_EQ(Read(earlier), "first");
  }
}

// Ids stay unique while their output exists, however the counter was lost or turned back.
TEST_F(JobsTest, AnIdIsNeverGivenAgainWhileItsPortFileExists) {
  std::vector<DWORD> delivered;
  // Two delivered jobs whose .prn files must keep their ids from being handed out again.
  for (const char* data : {"one", "two"}) {
    delivered.push_back(Start(u"Done"));
    DWORD written = 0;
    ASSERT_TRUE(WritePrinter(printer_, const_cast<char*>(data), 3, &written));
    ASSERT_TRUE(EndDocPrinter(printer_));
  }
  const auto counter = winplat::Machine().RunDir() / "next-job-id";
  // Three ways the counter file can be wrong: missing, wound back to an id whose output still
  // exists, or unreadable.
  const std::function<void()> counterStates[] = {
      [&] { std::filesystem::remove(counter); },                      // the run folder was lost
      [&] { Write(counter, std::to_string(delivered[0]) + "\n"); },  // wrapped round to it
      [&] { Write(counter, "garbage\n"); },
  };
  for (size_t i = 0; i < std::size(counterStates); ++i) {
    SCOPED_TRACE(i);
    counterStates[i]();
    DWORD id = Start(u"Next");
    ASSERT_NE(id, 0u);
    // Each new id must differ from every id delivered so far, including those from earlier rounds.
    for (DWORD old : delivered) EXPECT_NE(id, old);
    DWORD written = 0;
    ASSERT_TRUE(WritePrinter(printer_, const_cast<char*>("new"), 3, &written));
    ASSERT_TRUE(EndDocPrinter(printer_)) << GetLastError();
    delivered.push_back(id);
  }
  auto out = winplat::spooler::PortOutput(u"LPT1:");
  // One output file per delivered job, 2 + 3 = 5, and the first two files still hold their
  // original data.
  ASSERT_EQ(out.size(), delivered.size());
  EXPECT_EQ(Read(out[0]), "one");
  EXPECT_EQ(Read(out[1]), "two");
}

// A port name longer than a folder name can be still gets its output, in a folder of its own.
TEST_F(JobsTest, APortNameTooLongForAFolderStillReceivesItsJobs) {
  // Both port names are too long for one folder name and share their first 300 characters, so
  // cutting them to length alone would make them collide.
  const std::u16string base(300, u'P');
  for (const std::u16string& port : {base + u"1", base + u"22"}) {
    winplat::registry::SetValue(winplat::registry::Hive::LocalMachine,
                                u"SYSTEM\\CurrentControlSet\\Control\\Print\\Printers\\RV4400", u"Port",
                                winplat::registry::StringValue(port));
    ASSERT_NE(Start(u"Long"), 0u);
    DWORD written = 0;
    // The lengths 301 and 302 pick "odd" and "even", which ties each output to its port.
    const char* data = port.size() % 2 ? "odd" : "even";
    ASSERT_TRUE(WritePrinter(printer_, const_cast<char*>(data), static_cast<DWORD>(std::strlen(data)), &written));
    ASSERT_TRUE(EndDocPrinter(printer_)) << GetLastError();
  }
  auto first = winplat::spooler::PortOutput(base + u"1"), second = winplat::spooler::PortOutput(base + u"22");
  ASSERT_EQ(first.size(), 1u);
  ASSERT_EQ(second.size(), 1u);
  // The two ports must get separate folders, even though their names share the first 300
  // characters.
  EXPECT_NE(first[0].parent_path(), second[0].parent_path());
  EXPECT_EQ(Read(first[0]), "odd");
  EXPECT_EQ(Read(second[0]), "even");
}

TEST_F(JobsTest, DamagedRecordsAndStrayFilesAreIgnored) {
  DWORD held = HeldJob(u"Held", "data");
  // Files placed in the spool folder that must not be read as jobs: a record that reuses the held
  // job's id, one whose id fits only after wrapping to 32 bits, one of malformed bytes, and an
  // empty one.
  struct Stray {
    const char* file;
    std::string text;
  } strays[] = {
      {"00042.SHD", "id=" + std::to_string(held) + "\nprinter=RV4400\nended=1\n"},  // names another job
      {"00043.SHD", "id=4294967339\nprinter=RV4400\n"},                               // wraps to 43
      {"00044.SHD", std::string("\x01\xff=\n=\nid\n", 9)},
      {"00045.SHD", ""},
  };
  for (const auto& s : strays) Write(SpoolFolder() / s.file, s.text);
  // Port files that are not named by a job id must not count as output.
  Write(winplat::Machine().PortsDir() / "LPT1" / "notes.prn", "not a job");
  Write(winplat::Machine().PortsDir() / "LPT1" / "99999999999999999999.prn", "not a job");
  std::vector<BYTE> storage;
  auto jobs = Jobs(storage);
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].JobId, held);
  // No job 43 exists, so the wrapped id is not accepted.
  EXPECT_FALSE(SetJobW(printer_, 43, 0, nullptr, JOB_CONTROL_CANCEL));
  EXPECT_TRUE(winplat::spooler::PortOutput(u"LPT1:").empty());
  ASSERT_TRUE(SetJobW(printer_, held, 0, nullptr, JOB_CONTROL_RESUME));
  // Only the held job is delivered when it is resumed.
  EXPECT_EQ(winplat::spooler::PortOutput(u"LPT1:").size(), 1u);
}

TEST_F(JobsTest, APurgeDropsEveryJobOfThePrinter) {
  HeldJob(u"Held", "held");
  PRINTER_DEFAULTSW all = {nullptr, nullptr, PRINTER_ALL_ACCESS};
  HANDLE admin = nullptr;
  // The purge goes through a separate handle opened with PRINTER_ALL_ACCESS.
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"RV4400"), &admin, &all));
  ASSERT_NE(Start(u"Spooling"), 0u);
  // PRINTER_CONTROL_PURGE drops both the paused job and the one still spooling on printer_.
  ASSERT_TRUE(SetPrinterW(admin, 0, nullptr, PRINTER_CONTROL_PURGE));
  DWORD written = 0;
  // The writer's next calls fail as cancelled, just as after a cancel of its own job.
  EXPECT_FALSE(WritePrinter(printer_, const_cast<char*>("x"), 1, &written));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PRINT_CANCELLED));
  EXPECT_FALSE(EndDocPrinter(printer_));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PRINT_CANCELLED));
  std::vector<BYTE> storage;
  EXPECT_TRUE(Jobs(storage).empty());
  EXPECT_TRUE(winplat::spooler::PortOutput(u"LPT1:").empty());
  ClosePrinter(admin);
}

TEST_F(JobsTest, ADocumentThatCannotBeSpooledIsRefused) {
  auto folder = SpoolFolder();
  std::filesystem::remove_all(folder);
  // A plain file where the spool folder belongs means the job's spool files cannot be created.
  Write(folder, "a file where the spool folder belongs");
  EXPECT_EQ(Start(u"Nowhere"), 0u);
  // The refusal reports ERROR_WRITE_FAULT and leaves no open document, so a write then fails with
  // ERROR_SPL_NO_STARTDOC.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_WRITE_FAULT));
  DWORD written = 0;
  EXPECT_FALSE(WritePrinter(printer_, const_cast<char*>("x"), 1, &written));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SPL_NO_STARTDOC));
  // Once the file is removed, starting a document works again.
  std::filesystem::remove(folder);
  EXPECT_NE(Start(u"Somewhere"), 0u);
}

// A document that did not reach the spooler whole is held with its reason and never sent cut
// short: not by a restart, a resume of the job or of its printer, nor from a record kept before
// the job said so in more than its reason. A deletion drops it.
TEST_F(JobsTest, AnIncompleteDocumentIsHeldAndNeverDelivered) {
  PRINTER_DEFAULTSW all = {nullptr, nullptr, PRINTER_ALL_ACCESS};
  HANDLE admin = nullptr;
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"RV4400"), &admin, &all));
  DWORD id = Start(u"Half");
  DWORD written = 0;
  ASSERT_TRUE(WritePrinter(printer_, const_cast<char*>("half"), 4, &written));
  // Flags the open document as not received whole, with ERROR_DISK_FULL as the reason, before it
  // ends.
  winplat::spooler::MarkJobIncomplete(printer_, ERROR_DISK_FULL);
  EXPECT_FALSE(EndDocPrinter(printer_));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DISK_FULL));
  auto restart = [&] { return SetJobW(printer_, id, 0, nullptr, JOB_CONTROL_RESTART); };
  // Each attempt either fails with ERROR_INVALID_PRINTER_STATE or succeeds without delivering.
  // Afterwards the job must still be held with an "incomplete" status and both of its files.
  struct Attempt {
    const char* name;
    std::function<BOOL()> run;
    BOOL result;
  } attempts[] = {
      {"restart", restart, FALSE},
      {"resume", [&] { return SetJobW(printer_, id, 0, nullptr, JOB_CONTROL_RESUME); }, TRUE},
      {"printer paused and resumed",
       [&] {
         return SetPrinterW(admin, 0, nullptr, PRINTER_CONTROL_PAUSE) &&
                SetPrinterW(admin, 0, nullptr, PRINTER_CONTROL_RESUME);
       },
       TRUE},
      {"restart from an older record",
       [&] {
         // Removes the "incomplete" lines from the record, so only the status text still says so.
         EditRecord(id, "incomplete");
         return restart();
       },
       FALSE},
  };
  std::vector<BYTE> storage;
  for (const auto& a : attempts) {
    SCOPED_TRACE(a.name);
    EXPECT_EQ(a.run(), a.result);
    if (!a.result) {
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PRINTER_STATE));
    }
    auto jobs = Jobs(storage);
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_TRUE(jobs[0].Status & JOB_STATUS_ERROR);
    ASSERT_NE(jobs[0].pStatus, nullptr);
    EXPECT_NE(winplat::ToUtf8(jobs[0].pStatus).find("incomplete"), std::string::npos);
    EXPECT_TRUE(winplat::spooler::PortOutput(u"LPT1:").empty());
    EXPECT_EQ(SpooledFiles(), JobFiles(id));
  }
  // A delete removes the job and both of its spool files.
  EXPECT_TRUE(SetJobW(printer_, id, 0, nullptr, JOB_CONTROL_DELETE));
  EXPECT_TRUE(Jobs(storage).empty());
  EXPECT_TRUE(SpooledFiles().empty());
  ClosePrinter(admin);
}

// A job whose writing process is gone before its document ended is aborted: held with the
// reason, never sent; deleted at once, also when the deletion came before the writer died;
// and the spooler's start removes it with its files, and the data of a job whose record was
// never written.
TEST_F(JobsTest, AJobWhoseWriterIsGoneIsAbortedAndTheSpoolersStartRemovesIt) {
  // The Spooler service handle is used by the restart case.
  SC_HANDLE scm = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
  SC_HANDLE spooler = OpenServiceW(scm, u"Spooler", SERVICE_ALL_ACCESS);
  ASSERT_NE(spooler, nullptr);
  // A data file with id 77 and no record, written only in the restart case.
  char orphan[16];
  std::snprintf(orphan, sizeof orphan, "%05u.SPL", 77u);
  struct Case {
    const char* name;
    bool deletedFirst;  // while the writer still ran
    std::function<BOOL(HANDLE printer, DWORD id)> drop;
  } cases[] = {
      {"deleted", false, [](HANDLE printer, DWORD id) { return SetJobW(printer, id, 0, nullptr, JOB_CONTROL_DELETE); }},
      {"deleted before the writer died", true, [](HANDLE, DWORD) { return TRUE; }},
      {"the spooler restarted", false,
       [&](HANDLE, DWORD) {
         Write(SpoolFolder() / orphan, "data of a job that never got its record");
         SERVICE_STATUS status{};
         return ControlService(spooler, SERVICE_CONTROL_STOP, &status) && StartServiceW(spooler, 0, nullptr);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HANDLE writer = nullptr;
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"RV4400"), &writer, nullptr));
    DOC_INFO_1W doc = {const_cast<LPWSTR>(u"Killed"), nullptr, nullptr};
    DWORD id = StartDocPrinterW(writer, 1, reinterpret_cast<LPBYTE>(&doc));
    ASSERT_NE(id, 0u);
    DWORD written = 0;
    ASSERT_TRUE(WritePrinter(writer, const_cast<char*>("part"), 4, &written));
    // In this case the delete reaches the job while its writer is still alive.
    if (c.deletedFirst) {
      ASSERT_TRUE(SetJobW(printer_, id, 0, nullptr, JOB_CONTROL_DELETE));
    }
    // Replaces the record's writer line, so the job's writer counts as gone.
    EditRecord(id, "writer", "writer=2147483647 1");  // a process that is not running
    std::vector<BYTE> storage;
    if (!c.deletedFirst) {
      auto jobs = Jobs(storage);
      ASSERT_EQ(jobs.size(), 1u);
      // Masking with both bits must give JOB_STATUS_ERROR alone: the job is in error and no longer
      // spooling.
      EXPECT_EQ(jobs[0].Status & (JOB_STATUS_ERROR | JOB_STATUS_SPOOLING), static_cast<DWORD>(JOB_STATUS_ERROR));
      ASSERT_NE(jobs[0].pStatus, nullptr);
      EXPECT_NE(winplat::ToUtf8(jobs[0].pStatus).find("the application ended"), std::string::npos);
      // Restart is refused and resume is accepted, yet neither of them delivers anything.
      EXPECT_FALSE(SetJobW(printer_, id, 0, nullptr, JOB_CONTROL_RESTART));
      EXPECT_TRUE(SetJobW(printer_, id, 0, nullptr, JOB_CONTROL_RESUME));
      EXPECT_TRUE(winplat::spooler::PortOutput(u"LPT1:").empty());
      EXPECT_TRUE(c.drop(printer_, id)) << GetLastError();
    }
    // Every case ends with no job, no spool files (the orphan .SPL of the restart case included)
    // and no output.
    EXPECT_TRUE(Jobs(storage).empty());
    EXPECT_TRUE(SpooledFiles().empty());
    EXPECT_TRUE(winplat::spooler::PortOutput(u"LPT1:").empty());
    ClosePrinter(writer);
  }
  CloseServiceHandle(spooler);
  CloseServiceHandle(scm);
}

// Ids go on past 9999: a port that keeps that many jobs' output still takes the next job.
TEST_F(JobsTest, APortHoldingTenThousandJobsTakesTheNext) {
  const auto folder = winplat::Machine().PortsDir() / "LPT1";
  std::filesystem::create_directories(folder);
  // Fills LPT1 with output files for ids 1 to 9999, so all of them are taken.
  for (int id = 1; id <= 9999; ++id) std::ofstream(folder / (std::to_string(id) + ".prn"));
  // Pointing the counter at 1 forces the allocator past every taken id.
  Write(winplat::Machine().RunDir() / "next-job-id", "1\n");  // come round to the first
  DWORD id = Start(u"Next");
  ASSERT_NE(id, 0u) << GetLastError();
  // The first free id is 10000, one past the filled range.
  EXPECT_EQ(id, 10000u);
  DWORD written = 0;
  ASSERT_TRUE(WritePrinter(printer_, const_cast<char*>("next"), 4, &written));
  ASSERT_TRUE(EndDocPrinter(printer_)) << GetLastError();
  auto out = winplat::spooler::PortOutput(u"LPT1:");
  // 10000 files: the 9999 empty ones plus the new job's output.
  ASSERT_EQ(out.size(), 10000u);
  EXPECT_EQ(out.back().filename().string(), "10000.prn");
  EXPECT_EQ(Read(out.back()), "next");
}

}  // namespace
