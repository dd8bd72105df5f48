/*
 * Tests how long a printer lives once it is deleted, renamed or made the default, using the
 * spooler calls the platform emulates, plus the level-1 and level-7 settings and a USB connect
 * path. PrinterLifetimeTest builds on the model printer from spooler_fixture.h. It adds helpers
 * that start a document, list printer names and read the current user's Device registry value,
 * which holds the default printer as name, winspool and port. The tests open handles, change
 * state, and check that a deleted printer stays visible while a handle, a queued job or another
 * live process still holds it. PlugAndPlayTest removes the USB monitor in its set-up, so a test
 * has it only after InstallUsbMonitor.
 */
#include <winplat/files/host_files.h>
#include <winplat/machine/registry_store.h>
#include <winplat/spooler/spooler_testing.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "spooler_fixture.h"

namespace {

class PrinterLifetimeTest : public spooltest::ModelPrinterTest {
 protected:
  // Starts a level-1 document named Page and returns the job id. The return is 0 when the spooler
  // refuses, with the reason left in GetLastError; doc outlives the call, which is all DOC_INFO_1W
  // needs.
  DWORD StartDoc(HANDLE h) {
    std::u16string doc = u"Page";
    DOC_INFO_1W info = {doc.data(), nullptr, nullptr};
    return StartDocPrinterW(h, 1, reinterpret_cast<LPBYTE>(&info));
  }
  // Lists the names EnumPrintersW gives at level 1 for the flags. The strings are copied out
  // before storage goes out of scope, because the records' pointers point into it.
  std::vector<std::u16string> PrinterNames(DWORD flags = PRINTER_ENUM_LOCAL) {
    std::vector<BYTE> storage;
    auto list = spooltest::Enumerate<PRINTER_INFO_1W>(storage, [&](BYTE* b, DWORD n, DWORD* needed, DWORD* count) {
      return EnumPrintersW(flags, nullptr, 1, b, n, needed, count);
    });
    std::vector<std::u16string> names;
    for (auto& p : list) names.emplace_back(p.pName);
    return names;
  }
  // Reads Device under the current user's Windows key as a string. It returns nullopt when
  // GetValue returns nonzero, which the tests read as no default set.
  std::optional<std::u16string> DeviceValue() {
    winplat::registry::ValueData value;
    if (winplat::registry::GetValue(winplat::registry::Hive::CurrentUser,
                                    u"Software\\Microsoft\\Windows NT\\CurrentVersion\\Windows", u"Device",
                                    &value) != 0)
      return std::nullopt;
    return winplat::registry::AsString(value);
  }
};

// A handle closed while the disk is full is closed: the printer is deleted at once later.
TEST_F(PrinterLifetimeTest, AHandleClosedOnAFullDiskLeavesNoOpenHandleBehind) {
  // Two handles to one printer: one is closed while the disk budget is zero, and the other stays
  // open to delete the printer once the budget is set back.
  HANDLE deleter = Open(u"RV4400");
  HANDLE h = Open(u"RV4400");
  winplat::SetDiskBudget(0);
  EXPECT_TRUE(ClosePrinter(h));
  winplat::SetDiskBudget(-1);
  ASSERT_TRUE(DeletePrinter(deleter));
  ClosePrinter(deleter);
  EXPECT_FALSE(PrinterExists(u"RV4400")) << "a handle closed on the full disk still counts as open";
}

// The deleting handle and a use-only handle are both open, so the delete can only mark the printer
// until both close.
TEST_F(PrinterLifetimeTest, ADeletedPrinterStaysMarkedUntilItsLastHandleCloses) {
  HANDLE deleter = Open(u"RV4400");
  HANDLE other = Open(u"RV4400", PRINTER_ACCESS_USE);
  ASSERT_TRUE(DeletePrinter(deleter));
  // Masks the status down to the pending-deletion bit and compares it with the bit itself, so
  // other status bits do not matter.
  EXPECT_EQ(Status(other) & PRINTER_STATUS_PENDING_DELETION, static_cast<DWORD>(PRINTER_STATUS_PENDING_DELETION));
  EXPECT_TRUE(DeletePrinter(deleter));  // already on its way
  // A marked printer is still enumerated under its name.
  EXPECT_EQ(PrinterNames(), std::vector<std::u16string>{u"RV4400"});
  // No new documents, no hold, and the mark is not a status that can be set away.
  EXPECT_EQ(StartDoc(other), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PRINTER_DELETED));
  // Pausing a marked printer fails with the same error as starting a document on it.
  EXPECT_FALSE(SetPrinterW(deleter, 0, nullptr, PRINTER_CONTROL_PAUSE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PRINTER_DELETED));
  // SET_STATUS with a null pointer asks for status 0. The call succeeds, yet the next check shows
  // the pending-deletion bit survives it.
  ASSERT_TRUE(SetPrinterW(deleter, 0, nullptr, PRINTER_CONTROL_SET_STATUS));
  EXPECT_TRUE(Status(other) & PRINTER_STATUS_PENDING_DELETION);

  // The use-only handle closes first, so the deleting handle alone keeps the printer until it
  // closes too.
  ClosePrinter(other);
  EXPECT_TRUE(PrinterExists(u"RV4400"));  // the deleting handle is open still
  ClosePrinter(deleter);
  EXPECT_FALSE(PrinterExists(u"RV4400"));
  EXPECT_TRUE(PrinterNames().empty());
}

TEST_F(PrinterLifetimeTest, QueuedJobsHoldADeletedPrinterUntilTheyAreGone) {
  HANDLE h = Open(u"RV4400");
  DWORD job = StartDoc(h);
  ASSERT_NE(job, 0u);
  // The job is paused and its document ended, so it sits in the queue and cannot print on its own.
  ASSERT_TRUE(SetJobW(h, job, 0, nullptr, JOB_CONTROL_PAUSE));
  ASSERT_TRUE(EndDocPrinter(h));

  // A held queue with jobs cannot be deleted: it would never drain.
  ASSERT_TRUE(SetPrinterW(h, 0, nullptr, PRINTER_CONTROL_PAUSE));
  EXPECT_FALSE(DeletePrinter(h));
  // The refusal reports access denied; resuming the printer afterwards lets the delete go through.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  ASSERT_TRUE(SetPrinterW(h, 0, nullptr, PRINTER_CONTROL_RESUME));

  ASSERT_TRUE(DeletePrinter(h));
  ClosePrinter(h);
  ASSERT_TRUE(PrinterExists(u"RV4400"));  // the paused job holds it; its jobs can still be handled
  // A use-only handle can still be opened on the marked printer to resume the job by id. Once the
  // job has printed and this handle closes, nothing holds the printer.
  HANDLE again = Open(u"RV4400", PRINTER_ACCESS_USE);
  ASSERT_TRUE(SetJobW(again, job, 0, nullptr, JOB_CONTROL_RESUME));
  EXPECT_EQ(winplat::spooler::PortOutput(u"LPT1:").size(), 1u);  // printed
  ClosePrinter(again);
  EXPECT_FALSE(PrinterExists(u"RV4400"));
}

TEST_F(PrinterLifetimeTest, AnotherProcessHandleHoldsADeletedPrinterButADeadOneDoesNot) {
  // Two one-way pipes: the parent writes toChild and the child reads it, and the child writes
  // toParent and the parent reads it. After fork all four ends are open in both processes.
  int toChild[2], toParent[2];
  ASSERT_EQ(pipe(toChild), 0);
  ASSERT_EQ(pipe(toParent), 0);
  // Forks a child that opens the printer with no defaults and reports 'o' on success or 'x' on
  // failure. The parent returns the pid only after reading that byte, so the child's handle is
  // open before the parent goes on.
  auto child = [&](bool closes) {
    // Opens the printer, says so, waits for the word, then closes it or simply ends.
    pid_t pid = fork();
    if (pid == 0) {
      HANDLE h = nullptr;
      bool opened = OpenPrinterW(const_cast<LPWSTR>(u"RV4400"), &h, nullptr);
      char c = opened ? 'o' : 'x';
      // A short pipe read or write ends the child with status 2, which the exit-status check in
      // finish then catches.
      if (write(toParent[1], &c, 1) != 1 || read(toChild[0], &c, 1) != 1) _exit(2);
      // With closes false the child exits still holding the handle, so only the end of its process
      // can release it.
      if (closes) ClosePrinter(h);
      c = 'c';
      if (write(toParent[1], &c, 1) != 1) _exit(2);
      // _exit ends the forked copy without running the test framework's exit handlers or
      // destructors a second time.
      _exit(0);
    }
    char c = 0;
    EXPECT_EQ(read(toParent[0], &c, 1), 1);
    EXPECT_EQ(c, 'o');
    return pid;
  };
  // Sends 'g' to let the child go on, reads its 'c' to know it is done, reaps it and expects exit
  // code 0.
  auto finish = [&](pid_t pid) {
    char c = 'g';
    ASSERT_EQ(write(toChild[1], &c, 1), 1);
    ASSERT_EQ(read(toParent[0], &c, 1), 1);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
  };

  // First round: the child holds a handle while this process deletes the printer and closes its
  // own handle.
  pid_t pid = child(true);
  HANDLE h = Open(u"RV4400");
  ASSERT_TRUE(DeletePrinter(h));
  ClosePrinter(h);
  EXPECT_TRUE(PrinterExists(u"RV4400"));  // the other process holds it
  finish(pid);
  EXPECT_FALSE(PrinterExists(u"RV4400"));  // its close ended the deletion

  // The first round removed the printer, so it is added again on LPT1:. In the second round the
  // child ends with its handle still open.
  ASSERT_TRUE(AddModelPrinter(u"RV4400", u"LPT1:"));
  pid = child(false);
  finish(pid);  // gone without closing its handle
  h = Open(u"RV4400");
  ASSERT_TRUE(DeletePrinter(h));
  EXPECT_FALSE(PrinterExists(u"RV4400"));
  ClosePrinter(h);
  // The children have exited by now; all four pipe ends are closed here.
  for (int fd : {toChild[0], toChild[1], toParent[0], toParent[1]}) close(fd);
}

TEST_F(PrinterLifetimeTest, OpenHandlesAndQueuedJobsFollowARename) {
  // A use-only watcher holds a paused, ended job while the all-access admin handle renames the
  // printer. The watcher must then see the new name.
  HANDLE watcher = Open(u"RV4400", PRINTER_ACCESS_USE);
  HANDLE admin = Open(u"RV4400");
  DWORD job = StartDoc(watcher);
  ASSERT_NE(job, 0u);
  ASSERT_TRUE(SetJobW(watcher, job, 0, nullptr, JOB_CONTROL_PAUSE));
  ASSERT_TRUE(EndDocPrinter(watcher));
  // Making the printer the default writes the Device value, which the rename must then carry
  // along.
  ASSERT_TRUE(SetDefaultPrinterW(u"RV4400"));

  DWORD needed = 0;
  // The first call only sizes the record and the second fills it. Only pPrinterName is changed;
  // the other pointers still point into buffer, so buffer and renamed must live through
  // SetPrinterW.
  GetPrinterW(admin, 2, nullptr, 0, &needed);
  std::vector<BYTE> buffer(needed);
  ASSERT_TRUE(GetPrinterW(admin, 2, buffer.data(), needed, &needed));
  std::u16string renamed = u"Office Laser";
  reinterpret_cast<PRINTER_INFO_2W*>(buffer.data())->pPrinterName = renamed.data();
  ASSERT_TRUE(SetPrinterW(admin, 2, buffer.data(), 0));

  // The watcher was opened under the old name, yet reading through it shows the new name and the
  // one queued job.
  GetPrinterW(watcher, 2, nullptr, 0, &needed);
  buffer.assign(needed, 0);
  ASSERT_TRUE(GetPrinterW(watcher, 2, buffer.data(), needed, &needed));
  EXPECT_EQ(std::u16string(reinterpret_cast<PRINTER_INFO_2W*>(buffer.data())->pPrinterName), renamed);
  EXPECT_EQ(reinterpret_cast<PRINTER_INFO_2W*>(buffer.data())->cJobs, 1u);
  // The default moved with the rename: the name, winspool and the port, joined by commas.
  EXPECT_EQ(DeviceValue(), u"Office Laser,winspool,LPT1:");

  DWORD count = 0;
  std::vector<BYTE> jobs(1024);
  // Fixed 1024-byte buffer, jobs from index 0, at most 10, level 1. The job record carries the
  // printer's new name as well.
  ASSERT_TRUE(EnumJobsW(watcher, 0, 10, 1, jobs.data(), 1024, &needed, &count));
  ASSERT_EQ(count, 1u);
  EXPECT_EQ(std::u16string(reinterpret_cast<JOB_INFO_1W*>(jobs.data())->pPrinterName), renamed);
  ASSERT_TRUE(SetJobW(watcher, job, 0, nullptr, JOB_CONTROL_RESUME));
  // Resuming prints the job as one output on LPT1:.
  EXPECT_EQ(winplat::spooler::PortOutput(u"LPT1:").size(), 1u);

  // The old name is free again, and a printer made there is not the one the handles hold.
  ASSERT_TRUE(AddModelPrinter(u"RV4400", u"LPT2:"));
  // The delete goes through admin, which still refers to the renamed printer. After both handles
  // close, only the printer newly made under the old name on LPT2: is left.
  ASSERT_TRUE(DeletePrinter(admin));
  ClosePrinter(admin);
  ClosePrinter(watcher);
  EXPECT_FALSE(PrinterExists(u"Office Laser"));
  EXPECT_TRUE(PrinterExists(u"RV4400"));
  EXPECT_FALSE(DeviceValue()) << "the default went with its printer";
}

TEST_F(PrinterLifetimeTest, ADriverGoesOnlyWhenNoPrinterUsesIt) {
  struct Case {
    const char* driver;
    const char* env;
    DWORD error;
  } cases[] = {
      {"Hadrel RV4400", nullptr, ERROR_PRINTER_DRIVER_IN_USE},
      {"hadrel rv4400", "Windows NT x86", ERROR_PRINTER_DRIVER_IN_USE},
      {"Other Driver", nullptr, ERROR_UNKNOWN_PRINTER_DRIVER},
      {"Hadrel RV4400", "Windows 4.0", ERROR_UNKNOWN_PRINTER_DRIVER},
      {"Hadrel RV4400", "Windows IA64", ERROR_INVALID_ENVIRONMENT},
  };
  for (const auto& c : cases) {
    // A null server name means the local machine; the A form runs the same checks through ANSI
    // strings.
    EXPECT_FALSE(DeletePrinterDriverA(nullptr, const_cast<LPSTR>(c.env), const_cast<LPSTR>(c.driver)));
    EXPECT_EQ(GetLastError(), c.error) << c.driver << " " << (c.env ? c.env : "");
  }
  HANDLE h = Open(u"RV4400");
  HANDLE holder = Open(u"RV4400", PRINTER_ACCESS_USE);
  // Deletes while a use-only holder is still open, so the printer is only marked and its driver
  // stays in use.
  ASSERT_TRUE(DeletePrinter(h));
  ClosePrinter(h);
  EXPECT_FALSE(DeletePrinterDriverW(nullptr, nullptr, const_cast<LPWSTR>(u"Hadrel RV4400")));  // pending still uses it
  ClosePrinter(holder);
  ASSERT_TRUE(DeletePrinterDriverW(nullptr, nullptr, const_cast<LPWSTR>(u"Hadrel RV4400"))) << GetLastError();
  DWORD needed = 0, count = 0;
  // The sizing call with no buffer succeeds and reports zero drivers, so no driver is left at all.
  EXPECT_TRUE(EnumPrinterDriversA(nullptr, nullptr, 1, nullptr, 0, &needed, &count));
  EXPECT_EQ(count, 0u);
  // ResolveWinPath maps the driver folder path to the host file, which must still exist after the
  // driver is removed.
  auto file = winplat::ResolveWinPath(u"C:\\WINDOWS\\system32\\spool\\DRIVERS\\W32X86\\3\\RV442dr.dll");
  EXPECT_TRUE(file && file->exists) << "the files stay";
}

TEST_F(PrinterLifetimeTest, TheDefaultPrinterIsTheUsersDeviceValue) {
  WCHAR name[64];
  DWORD size = 64;
  // The machine's first printer became its default.
  ASSERT_TRUE(GetDefaultPrinterW(name, &size));
  EXPECT_EQ(std::u16string(name), u"RV4400");
  // Enumerating with PRINTER_ENUM_DEFAULT lists only the default printer.
  EXPECT_EQ(PrinterNames(PRINTER_ENUM_DEFAULT), std::vector<std::u16string>{u"RV4400"});
  ASSERT_TRUE(AddModelPrinter(u"Second", u"LPT2:"));

  // A name that matches no printer is refused. The match ignores case, so "second" picks Second,
  // and the Device value stores its real spelling.
  EXPECT_FALSE(SetDefaultPrinterA("Missing"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PRINTER_NAME));
  ASSERT_TRUE(SetDefaultPrinterA("second"));
  EXPECT_EQ(DeviceValue(), u"Second,winspool,LPT2:");
  char ansi[16];
  // Three chars cannot hold "Second": its 6 letters plus the terminator need 7. The call writes 7
  // back, so the retry into the 16-char buffer succeeds.
  DWORD chars = 3;
  EXPECT_FALSE(GetDefaultPrinterA(ansi, &chars));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(chars, 7u);
  ASSERT_TRUE(GetDefaultPrinterA(ansi, &chars));
  EXPECT_STREQ(ansi, "Second");
  EXPECT_EQ(PrinterNames(PRINTER_ENUM_DEFAULT), std::vector<std::u16string>{u"Second"});
  ASSERT_TRUE(SetDefaultPrinterW(nullptr));  // a default exists: kept
  EXPECT_EQ(DeviceValue(), u"Second,winspool,LPT2:");

  HANDLE h = Open(u"Second");
  ASSERT_TRUE(DeletePrinter(h));
  ClosePrinter(h);
  // Reset because the earlier successful call wrote back the length it used.
  size = 64;
  // Deleting the default printer takes the Device value with it, and the call then reports file
  // not found.
  EXPECT_FALSE(GetDefaultPrinterW(name, &size));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_TRUE(PrinterNames(PRINTER_ENUM_DEFAULT).empty());
  ASSERT_TRUE(SetDefaultPrinterW(u""));  // none: the first printer
  ASSERT_TRUE(GetDefaultPrinterW(name, &size));
  EXPECT_EQ(std::u16string(name), u"RV4400");
}

TEST_F(PrinterLifetimeTest, On98TheDefaultIsAPrinterAttribute) {
  // After Recreate("98") the 95/98 driver is installed, so the two printers can be added on the
  // model's driver.
  Recreate("98");
  Install9xDriver();
  ASSERT_TRUE(AddModelPrinter(u"First", u"LPT1:"));
  ASSERT_TRUE(AddModelPrinter(u"Second", u"LPT2:"));
  // Reads a printer's level-2 attributes through a handle of its own and closes that handle before
  // returning.
  auto attributes = [&](const char16_t* printer) {
    HANDLE h = Open(printer);
    DWORD needed = 0;
    GetPrinterW(h, 2, nullptr, 0, &needed);
    std::vector<BYTE> buffer(needed);
    EXPECT_TRUE(GetPrinterW(h, 2, buffer.data(), needed, &needed));
    ClosePrinter(h);
    return reinterpret_cast<PRINTER_INFO_2W*>(buffer.data())->Attributes;
  };
  // Both printers get the default attribute in turn through the A form. The later one wins, so
  // First loses the bit when Second gains it.
  for (const char16_t* printer : {u"First", u"Second"}) {
    HANDLE h = Open(printer);
    DWORD needed = 0;
    GetPrinterA(h, 2, nullptr, 0, &needed);
    std::vector<BYTE> buffer(needed);
    ASSERT_TRUE(GetPrinterA(h, 2, buffer.data(), needed, &needed));
    reinterpret_cast<PRINTER_INFO_2A*>(buffer.data())->Attributes |= PRINTER_ATTRIBUTE_DEFAULT;
    ASSERT_TRUE(SetPrinterA(h, 2, buffer.data(), 0)) << GetLastError();
    ClosePrinter(h);
  }
  EXPECT_FALSE(attributes(u"First") & PRINTER_ATTRIBUTE_DEFAULT);
  EXPECT_TRUE(attributes(u"Second") & PRINTER_ATTRIBUTE_DEFAULT);
  // Setting the attribute also keeps the Device value in step.
  EXPECT_EQ(DeviceValue(), u"Second,winspool,LPT2:");
}

TEST_F(PrinterLifetimeTest, SettingsOfLevelsOneAndSeven) {
  HANDLE h = Open(u"RV4400");
  std::u16string comment = u"By the window";
  // Level 1 sets only the comment; the flags, description and name are left zero or null.
  PRINTER_INFO_1W one = {0, nullptr, nullptr, comment.data()};
  ASSERT_TRUE(SetPrinterW(h, 1, reinterpret_cast<LPBYTE>(&one), 0));
  std::vector<BYTE> buffer(512);
  DWORD needed = 0;
  ASSERT_TRUE(GetPrinterW(h, 1, buffer.data(), 512, &needed));
  EXPECT_EQ(std::u16string(reinterpret_cast<PRINTER_INFO_1W*>(buffer.data())->pComment), comment);

  // Level 7 reads the directory-publishing action, and a fresh printer reports unpublish.
  ASSERT_TRUE(GetPrinterW(h, 7, buffer.data(), 512, &needed));
  EXPECT_EQ(reinterpret_cast<PRINTER_INFO_7W*>(buffer.data())->dwAction, static_cast<DWORD>(DSPRINT_UNPUBLISH));
  struct Case {
    DWORD action;
    bool ok;
  } cases[] = {{DSPRINT_UPDATE, true}, {DSPRINT_UNPUBLISH, true}, {DSPRINT_PUBLISH, false}, {0x40, false}};
  for (const auto& c : cases) {
    PRINTER_INFO_7W seven = {nullptr, c.action};
    EXPECT_EQ(SetPrinterW(h, 7, reinterpret_cast<LPBYTE>(&seven), 0) != FALSE, c.ok) << c.action;
  }
  ClosePrinter(h);
  // A user's handle may not even update.
  HANDLE user = Open(u"RV4400", PRINTER_ACCESS_USE);
  PRINTER_INFO_7W update = {nullptr, DSPRINT_UPDATE};
  EXPECT_FALSE(SetPrinterW(user, 7, reinterpret_cast<LPBYTE>(&update), 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  ClosePrinter(user);
}

class PlugAndPlayTest : public spooltest::ModelPrinterTest {
 protected:
  // XP ships the USB Monitor; the tests bring it themselves, as the package does where
  // Windows lacks it.
  void SetUp() override {
    spooltest::ModelPrinterTest::SetUp();
    // The base set-up runs first, so the machine and the monitor exist; the monitor must be
    // present for this delete to succeed.
    ASSERT_TRUE(DeleteMonitorW(nullptr, nullptr, const_cast<LPWSTR>(u"USB Monitor"))) << GetLastError();
  }
  // Puts usbmon.dll in the system folder before AddMonitorW. The call then registers the monitor
  // at level 2 for the x86 environment with that library.
  void InstallUsbMonitor() {
    PutSystemFile(u"usbmon.dll");
    std::u16string name = u"USB Monitor", env = u"Windows NT x86", dll = u"usbmon.dll";
    MONITOR_INFO_2W info = {name.data(), env.data(), dll.data()};
    ASSERT_TRUE(AddMonitorW(nullptr, 2, reinterpret_cast<LPBYTE>(&info)));
  }
  // Asks the platform to connect the USB printer and returns the name of the printer it made. An
  // empty name means no printer was made, and a false result fails the test with the error it
  // reported.
  std::u16string Connect() {
    std::u16string printer;
    std::string error;
    EXPECT_TRUE(winplat::spooler::ConnectUsbPrinter(&printer, &error)) << error;
    return printer;
  }
};

TEST_F(PlugAndPlayTest, TheUsbPrinterNeedsItsMonitorThenGetsAPortAndWithTheDriverAPrinter) {
  std::u16string printer;
  std::string error;
  // Without the monitor the connect fails with this message and adds no port, so the port count
  // stays at its starting value.
  EXPECT_FALSE(winplat::spooler::ConnectUsbPrinter(&printer, &error));
  EXPECT_EQ(error, "the USB Monitor is not installed");
  EXPECT_EQ(spooltest::PortNames().size(), 8u);

  InstallUsbMonitor();
  SetAdmin(false);  // Plug and Play is the system's doing
  // The model's driver is there and "Hadrel RV4400" is free.
  EXPECT_EQ(Connect(), u"Hadrel RV4400");
  std::vector<BYTE> storage;
  auto ports = spooltest::Ports(storage);
  // The new port is the last one listed, and the USB monitor made it.
  ASSERT_EQ(std::u16string(ports.back().pPortName), u"USB001");
  EXPECT_EQ(std::u16string(ports.back().pMonitorName), u"USB Monitor");
  EXPECT_EQ(Connect(), u"") << "connected again: its printer is there";

  SetAdmin(true);
  // The printer is deleted, then two printers take the driver's name and its Copy 2 form. The
  // connect must therefore go to Copy 3, on the same USB001 port.
  HANDLE h = Open(u"Hadrel RV4400");
  ASSERT_TRUE(DeletePrinter(h));
  ClosePrinter(h);
  ASSERT_TRUE(AddModelPrinter(u"Hadrel RV4400", u"LPT2:"));
  ASSERT_TRUE(AddModelPrinter(u"Hadrel RV4400 (Copy 2)", u"LPT3:"));
  EXPECT_EQ(Connect(), u"Hadrel RV4400 (Copy 3)");
  h = Open(u"Hadrel RV4400 (Copy 3)");
  std::vector<BYTE> buffer(2048);
  DWORD needed = 0;
  ASSERT_TRUE(GetPrinterW(h, 2, buffer.data(), 2048, &needed));
  auto* info = reinterpret_cast<PRINTER_INFO_2W*>(buffer.data());
  EXPECT_EQ(std::u16string(info->pPortName), u"USB001");
  EXPECT_EQ(std::u16string(info->pDriverName), u"Hadrel RV4400");
  EXPECT_EQ(std::u16string(info->pPrintProcessor), u"WinPrint");
  ClosePrinter(h);
}

TEST_F(PlugAndPlayTest, WithoutTheDriverOnlyThePortAppears) {
  InstallUsbMonitor();
  HANDLE h = Open(u"RV4400");
  ASSERT_TRUE(DeletePrinter(h));
  ClosePrinter(h);
  // With the printer gone the driver can be deleted; the connect then gives an empty name yet
  // still adds USB001.
  ASSERT_TRUE(DeletePrinterDriverW(nullptr, nullptr, const_cast<LPWSTR>(u"Hadrel RV4400")));
  EXPECT_EQ(Connect(), u"");
  EXPECT_EQ(spooltest::PortNames().back(), u"USB001");
  EXPECT_TRUE(PrinterExists(u"Hadrel RV4400") == false);
}

TEST_F(PlugAndPlayTest, TheMachineToolConnectsTheUsbPrinter) {
  InstallUsbMonitor();
  // Runs the machine tool through the shell against this test's machine root and sends its output
  // to out.txt. The first line of that output must be the new printer's name.
  std::string command = std::string(RVMACHINE) + " --machine " + root_.string() +
                        " connect-usb > " + (root_ / "out.txt").string();
  ASSERT_EQ(std::system(command.c_str()), 0);
  std::ifstream out(root_ / "out.txt");
  std::string line;
  std::getline(out, line);
  EXPECT_EQ(line, "Hadrel RV4400");
  EXPECT_TRUE(PrinterExists(u"Hadrel RV4400"));
}

}  // namespace
