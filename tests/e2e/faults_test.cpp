// Faults met by the machine's tools run as their own processes: a full disk (a small file
// system of its own where the host allows one, injected write failures everywhere), a port
// that cannot take its job, damaged registry hives, a user without rights, bad input, an
// application killed while it prints. After each fault earlier output is unchanged, the job is
// delivered or queued with its error, and the tool's exit status and message say which.
#include <gtest/gtest.h>

#include <win/windows.h>
#include <winplat/machine/machine.h>
#include <winplat/machine/paths.h>
#include <winplat/text/text.h>

#include <fcntl.h>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>
#include <functional>
#include <optional>
#include <sched.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <thread>
#include <unistd.h>

#include "print_queue.h"
#include "tool_process.h"

namespace {

using rvtest::Describe;
using rvtest::ToolOutcome;

void WriteFile(const std::filesystem::path& p, const std::string& text) {
  std::ofstream(p, std::ios::binary | std::ios::trunc) << text;
}

std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A private mount namespace for this process and its children, where test file systems can be
// mounted; false with the reason where the host refuses.
bool PrivateMounts(std::string* why) {
  static int result = -1;
  static std::string reason;
  if (result < 0) {
    result = 0;
    if (unshare(CLONE_NEWNS) != 0) {
      reason = std::string("no mount namespace: ") + std::strerror(errno);
    } else if (mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
      reason = std::string("mounts cannot be made private: ") + std::strerror(errno);
    } else {
      result = 1;
    }
  }
  *why = reason;
  return result == 1;
}

class Mount {
 public:
  Mount(const std::filesystem::path& at, const std::string& options, unsigned long flags = 0) : at_(at) {
    std::filesystem::create_directories(at);
    if (mount("none", at.c_str(), "tmpfs", flags, options.c_str()) == 0) mounted_ = true;
    else error_ = std::strerror(errno);
  }
  ~Mount() {
    if (mounted_) umount2(at_.c_str(), MNT_DETACH);
  }
  bool Mounted() const { return mounted_; }
  const std::string& Error() const { return error_; }

 private:
  std::filesystem::path at_;
  bool mounted_ = false;
  std::string error_;
};

class FaultsTest : public rvtest::ToolMachineTest {
 protected:
  // The queued jobs of a printer, as EnumJobs shows them: id, status and reason.
  std::vector<rvtest::QueuedJob> Queue(const char16_t* printerName = u"RV4400") {
    winplat::ReloadMachine();
    HANDLE printer = nullptr;
    if (!OpenPrinterW(const_cast<LPWSTR>(printerName), &printer, nullptr)) return {};
    auto jobs = rvtest::QueuedJobs(printer);
    ClosePrinter(printer);
    return jobs;
  }

  // What every failed print must leave: a non-zero exit with a message, no crash, earlier
  // output unchanged and no file in the spool folder but a queued job's, which then shows
  // its error.
  void ExpectFailedPrint(const ToolOutcome& o, const std::map<std::string, std::string>& portBefore) {
    EXPECT_EQ(o.signal, 0) << Describe(o);
    EXPECT_EQ(o.exitCode, 1) << Describe(o);
    EXPECT_EQ(o.out.find("printed"), std::string::npos) << Describe(o);
    EXPECT_NE(o.err.find("rvprint: "), std::string::npos) << Describe(o);
    EXPECT_TRUE(PortFiles() == portBefore) << "the port's earlier output changed";
    auto queued = Queue();
    EXPECT_EQ(SpoolFiles().size(), 2 * queued.size());
    for (auto& job : queued) {
      EXPECT_TRUE(job.status & JOB_STATUS_ERROR);
      EXPECT_NE(o.err.find(job.reason), std::string::npos) << Describe(o);
    }
  }

  // Prints and returns the size of the job that reached the port.
  size_t PrintOnce() {
    auto before = PortFiles();
    auto o = Rvprint({"--printer", "RV4400"});
    EXPECT_EQ(o.exitCode, 0) << Describe(o);
    auto after = PortFiles();
    EXPECT_EQ(after.size(), before.size() + 1);
    for (auto& [name, bytes] : after)
      if (!before.count(name)) return bytes.size();
    return 0;
  }
};

// A full disk at several points of the job, by injected write failures: the write that fails
// first is the job's record, then its data, then both fit.
TEST_F(FaultsTest, AFullDiskFailsThePrintAndKeepsEarlierOutput) {
  size_t job = PrintOnce();
  ASSERT_GT(job, 8192u);
  auto earlier = PortFiles();
  for (size_t budget : {size_t(0), size_t(4096), job / 2}) {
    SCOPED_TRACE(budget);
    ExpectFailedPrint(Rvprint({"--printer", "RV4400"}, {"RV_DISK_BUDGET=" + std::to_string(budget)}), earlier);
  }
  EXPECT_EQ(PrintOnce(), job);
}

// The same on a real file system that fills up: the machine on a small tmpfs of its own.
TEST_F(FaultsTest, AFullFileSystemFailsThePrintAndKeepsEarlierOutput) {
  std::string why;
  if (!PrivateMounts(&why)) GTEST_SKIP() << "no small file system here (" << why << "); injected faults cover it";
  auto disk = rvtest::MakeTempFolder("small-disk");
  struct RemoveAtEnd {
    std::filesystem::path folder;
    ~RemoveAtEnd() {
      std::error_code ec;
      std::filesystem::remove_all(folder, ec);
    }
  } removeAtEnd{disk};
  Mount small(disk, "size=16m");
  if (!small.Mounted()) GTEST_SKIP() << "cannot mount a tmpfs (" << small.Error() << ")";
  MoveMachineTo(disk / "machine");
  size_t job = PrintOnce();
  auto earlier = PortFiles();
  for (size_t free : {size_t(0), size_t(8192), job / 2}) {
    SCOPED_TRACE(free);
    struct statvfs fs {};
    ASSERT_EQ(statvfs(disk.c_str(), &fs), 0);
    size_t available = fs.f_bavail * fs.f_bsize;
    ASSERT_GT(available, free);
    {
      std::ofstream filler(disk / "filler", std::ios::binary);
      std::string block(available - free, 'x');
      filler.write(block.data(), static_cast<std::streamsize>(block.size()));
    }
    ExpectFailedPrint(Rvprint({"--printer", "RV4400"}), earlier);
    std::filesystem::remove(disk / "filler");
  }
  EXPECT_EQ(PrintOnce(), job);
  root_ = rvtest::MakeTempFolder("machine");  // the mount goes away with the machine on it
}

// A port folder that cannot be made or written: the job stays queued with the reason, the
// tool says so, and it reaches the port once the fault is mended.
TEST_F(FaultsTest, AJobItsPortCannotTakeStaysQueuedAndTheToolSaysSo) {
  ASSERT_EQ(Rvmachine({"add-printer", "--package", (rvtest::BuildDir() / "package").string(), "--name", "Second",
                       "--port", "LPT2:"})
                .exitCode,
            0);
  std::string why;
  bool mounts = PrivateMounts(&why);
  struct Case {
    const char* name;
    bool needsMount;
  } cases[] = {{"a file where the port folder belongs", false}, {"a read-only port folder", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.needsMount && !mounts) {
      std::printf("skipped: %s (%s)\n", c.name, why.c_str());
      continue;
    }
    auto folder = root_ / "ports" / "LPT2";
    std::filesystem::remove_all(folder);
    std::optional<Mount> readOnly;
    if (c.needsMount) {
      readOnly.emplace(folder, "size=1m", MS_RDONLY);
      ASSERT_TRUE(readOnly->Mounted()) << readOnly->Error();
    } else {
      WriteFile(folder, "in the way");
    }
    auto o = Rvprint({"--printer", "Second"});
    EXPECT_EQ(o.exitCode, 1) << Describe(o);
    EXPECT_EQ(o.signal, 0);
    EXPECT_NE(o.err.find("was not printed: not delivered to LPT2:"), std::string::npos) << Describe(o);
    EXPECT_NE(o.err.find("it stays in the queue"), std::string::npos) << Describe(o);
    auto queued = Queue(u"Second");
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_TRUE(queued[0].status & JOB_STATUS_ERROR);
    EXPECT_EQ(SpoolFiles().size(), 2u);
    readOnly.reset();
    std::filesystem::remove_all(folder);
    HANDLE printer = nullptr;
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"Second"), &printer, nullptr));
    EXPECT_TRUE(SetJobW(printer, queued[0].id, 0, nullptr, JOB_CONTROL_RESTART)) << GetLastError();
    ClosePrinter(printer);
    EXPECT_TRUE(Queue(u"Second").empty());
    EXPECT_EQ(PortFiles("LPT2").size(), 1u);
    EXPECT_TRUE(SpoolFiles().empty());
  }
}

// A job deleted from the queue by another process while rvprint prints it: rvprint says so
// and exits 1, the port never receives the job and nothing of it stays behind.
TEST_F(FaultsTest, AJobDeletedByAnotherProcessIsNotReportedPrinted) {
  const auto text = root_ / "long.txt";
  std::string lines;
  for (int i = 0; i < 4000; ++i) lines += "line " + std::to_string(i) + " of a long document\n";
  WriteFile(text, lines);
  struct Case {
    const char* name;
    std::vector<std::string> settings;
  } cases[] = {{"direct", {}}, {"collated copies", {"--copies", "2", "--set", "Collate=1"}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto earlier = PortFiles();
    std::vector<std::string> argv = {RVPRINT, "--printer", "RV4400", "--resolution", "300", "--text", text.string()};
    argv.insert(argv.end(), c.settings.begin(), c.settings.end());
    rvtest::ToolProcess print(argv, {"RV_MACHINE=" + root_.string()});
    // Deleted as soon as it shows in the queue, long before its last page.
    bool deleted = false;
    for (int tries = 0; tries < 3000 && !deleted; ++tries) {
      auto queued = Queue();
      if (queued.empty()) {
        usleep(2000);
        continue;
      }
      HANDLE printer = nullptr;
      ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"RV4400"), &printer, nullptr));
      deleted = SetJobW(printer, queued[0].id, 0, nullptr, JOB_CONTROL_DELETE);
      ClosePrinter(printer);
    }
    ASSERT_TRUE(deleted);
    auto o = print.Wait();
    EXPECT_EQ(o.signal, 0) << Describe(o);
    EXPECT_EQ(o.exitCode, 1) << Describe(o);
    EXPECT_EQ(o.out.find("printed"), std::string::npos) << Describe(o);
    EXPECT_NE(o.err.find("was deleted from the queue while it printed"), std::string::npos) << Describe(o);
    EXPECT_TRUE(PortFiles() == earlier) << "the deleted job reached the port";
    EXPECT_TRUE(Queue().empty());
    EXPECT_TRUE(SpoolFiles().empty());
  }
}

// A damaged or unreadable HKLM hive: every tool says so and fails, and the file stays as it was.
TEST_F(FaultsTest, ADamagedHiveIsReportedByEveryToolAndKept) {
  const auto hive = root_ / "registry" / "HKLM.reg";
  const std::string good = ReadFile(hive);
  ASSERT_GT(good.size(), 1000u);
  auto cutAtLine = good.substr(0, good.rfind('\n', good.size() * 2 / 3) + 1);
  struct Case {
    const char* name;
    std::function<void()> damage;
    const char* error;
  } cases[] = {
      {"cut at a line boundary", [&] { WriteFile(hive, cutAtLine); }, "1015"},
      {"cut inside a line", [&] { WriteFile(hive, good.substr(0, good.size() - 7)); }, "1015"},
      {"empty", [&] { WriteFile(hive, ""); }, "1015"},
      {"not a hive", [&] { WriteFile(hive, std::string("\x7f" "ELF\x01\x02", 6)); }, "1015"},
      {"a folder in its place",
       [&] {
         std::filesystem::remove(hive);
         std::filesystem::create_directory(hive);
       },
       "1016"},
  };
  const std::string package = (rvtest::BuildDir() / "package").string();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.damage();
    const std::string damaged = std::filesystem::is_directory(hive) ? "" : ReadFile(hive);
    const std::vector<std::vector<std::string>> runs = {
        {"print"}, {"dump"}, {"add-printer", "--package", package, "--name", "Another"}};
    for (auto& run : runs) {
      SCOPED_TRACE(run[0]);
      ToolOutcome o = run[0] == "print" ? Rvprint({"--printer", "RV4400"})
                                        : Rvmachine(run);
      EXPECT_EQ(o.signal, 0) << Describe(o);
      EXPECT_EQ(o.exitCode, 1) << Describe(o);
      EXPECT_NE(o.err.find(std::string("(error ") + c.error + ")"), std::string::npos) << Describe(o);
      EXPECT_NE(o.err.find("registry"), std::string::npos) << Describe(o);
      if (!damaged.empty()) {
        EXPECT_EQ(ReadFile(hive), damaged);
      }
    }
    std::filesystem::remove_all(hive);
    WriteFile(hive, good);
  }
  EXPECT_EQ(Rvprint({"--printer", "RV4400"}).exitCode, 0);
}

// A user without rights: add-printer is refused before the installed driver is touched.
TEST_F(FaultsTest, AddPrinterWithoutRightsTouchesNothing) {
  auto installed = winplat::ResolveWinPath(winplat::Machine().systemDir + u"\\spool\\drivers\\w32x86\\3\\RV442dr.dll");
  ASSERT_TRUE(installed && installed->exists);
  const std::string before = ReadFile(installed->host);
  auto config = winplat::Machine();
  config.isAdmin = false;
  ASSERT_TRUE(winplat::WriteMachineIni(config, nullptr));
  auto other = rvtest::MakeTempFolder("other-package");
  WriteFile(other / "RV442dr.dll", "not the driver");
  auto o = Rvmachine({"add-printer", "--package", other.string(), "--name", "Mine"});
  EXPECT_EQ(o.exitCode, 1) << Describe(o);
  EXPECT_NE(o.err.find("error 5"), std::string::npos) << Describe(o);
  EXPECT_EQ(ReadFile(installed->host), before);
  std::filesystem::remove_all(other);
  EXPECT_EQ(Rvprint({"--printer", "RV4400"}).exitCode, 0);
}

// Input rvprint cannot read is refused with its name; nothing is left in the spool folder.
TEST_F(FaultsTest, UnreadableInputIsRefusedWithoutLeavingSpoolFiles) {
  auto folder = rvtest::MakeTempFolder("input");
  const std::vector<std::vector<std::string>> runs = {
      {"--text", folder.string()}, {"--image", folder.string()}, {"--text", (folder / "missing.txt").string()}};
  for (auto& args : runs) {
    SCOPED_TRACE(args[0]);
    std::vector<std::string> all = {"--printer", "RV4400"};
    all.insert(all.end(), args.begin(), args.end());
    auto o = Rvprint(all);
    EXPECT_EQ(o.signal, 0) << Describe(o);
    EXPECT_EQ(o.exitCode, 1) << Describe(o);
    EXPECT_NE(o.err.find(args[1]), std::string::npos) << Describe(o);
    EXPECT_TRUE(SpoolFiles().empty());
    EXPECT_TRUE(Queue().empty());
  }
  EXPECT_TRUE(PortFiles().empty());
  std::filesystem::remove_all(folder);
}

// A job held because the disk filled while it spooled is not whole: a restart is refused, sends
// nothing and keeps it held; a deletion drops it with its files.
TEST_F(FaultsTest, AJobHeldIncompleteIsNotRestartedCutShort) {
  size_t job = PrintOnce();
  auto earlier = PortFiles();
  ExpectFailedPrint(Rvprint({"--printer", "RV4400"}, {"RV_DISK_BUDGET=" + std::to_string(job / 2)}), earlier);
  auto queued = Queue();
  ASSERT_EQ(queued.size(), 1u);
  EXPECT_NE(queued[0].reason.find("incomplete"), std::string::npos) << queued[0].reason;
  HANDLE printer = nullptr;
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"RV4400"), &printer, nullptr));
  EXPECT_FALSE(SetJobW(printer, queued[0].id, 0, nullptr, JOB_CONTROL_RESTART));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PRINTER_STATE));
  EXPECT_TRUE(PortFiles() == earlier) << "a part of the job reached the port";
  auto after = Queue();
  ASSERT_EQ(after.size(), 1u);
  EXPECT_EQ(after[0].reason, queued[0].reason);
  EXPECT_TRUE(after[0].status & JOB_STATUS_ERROR);
  EXPECT_TRUE(SetJobW(printer, queued[0].id, 0, nullptr, JOB_CONTROL_DELETE));
  ClosePrinter(printer);
  EXPECT_TRUE(Queue().empty());
  EXPECT_TRUE(SpoolFiles().empty());
}

// An application killed while it prints leaves an aborted job: held with the reason, never
// sent, and its printer can still be deleted. The job goes when it is deleted, or with its
// files when the machine restarts; the printer's deletion then completes.
TEST_F(FaultsTest, AKilledApplicationsJobIsAbortedAndLetsItsPrinterGo) {
  const auto text = root_ / "long.txt";
  {
    std::ofstream out(text);
    for (int line = 1; line <= 3000; ++line) out << "Line " << line << " of a long document\n";
  }
  const auto spool = winplat::ResolveWinPath(winplat::Machine().systemDir + u"\\spool\\PRINTERS")->host;
  auto spooledData = [&] {
    std::error_code ec;
    for (auto& e : std::filesystem::directory_iterator(spool, ec))
      if (e.path().extension() == ".SPL" && e.file_size(ec) > 0) return true;
    return false;
  };
  struct Case {
    const char* name;
    std::function<void(DWORD id)> drop;
  } cases[] = {
      {"the job deleted",
       [](DWORD id) {
         HANDLE printer = nullptr;
         ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"RV4400"), &printer, nullptr));
         EXPECT_TRUE(SetJobW(printer, id, 0, nullptr, JOB_CONTROL_DELETE));
         ClosePrinter(printer);
       }},
      {"the machine restarted",
       [&](DWORD) {
         auto o = Rvmachine({"reboot"});
         EXPECT_EQ(o.exitCode, 0) << Describe(o);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    rvtest::ToolProcess app({RVPRINT, "--printer", "RV4400", "--text", text.string()},
                            {"RV_MACHINE=" + root_.string()});
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!spooledData() && !app.Ended() && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_FALSE(app.Ended()) << "the document ended before the application could be killed";
    app.Kill(SIGKILL);
    auto o = app.Wait();
    ASSERT_EQ(o.signal, SIGKILL) << Describe(o);
    auto queued = Queue();
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].status & (JOB_STATUS_ERROR | JOB_STATUS_SPOOLING), static_cast<DWORD>(JOB_STATUS_ERROR));
    EXPECT_NE(queued[0].reason.find("the application ended"), std::string::npos) << queued[0].reason;
    PRINTER_DEFAULTSW all = {nullptr, nullptr, PRINTER_ALL_ACCESS};
    HANDLE admin = nullptr;
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"RV4400"), &admin, &all));
    EXPECT_FALSE(SetJobW(admin, queued[0].id, 0, nullptr, JOB_CONTROL_RESTART));
    EXPECT_TRUE(DeletePrinter(admin));
    ClosePrinter(admin);
    ASSERT_EQ(Queue().size(), 1u);  // held back by its job
    c.drop(queued[0].id);
    winplat::ReloadMachine();
    HANDLE gone = nullptr;
    EXPECT_FALSE(OpenPrinterW(const_cast<LPWSTR>(u"RV4400"), &gone, nullptr));
    EXPECT_TRUE(SpoolFiles().empty());
    EXPECT_TRUE(PortFiles().empty());
    auto added = Rvmachine({"add-printer", "--package", (rvtest::BuildDir() / "package").string()});
    ASSERT_EQ(added.exitCode, 0) << Describe(added);
  }
}

}  // namespace
