// The spooler as the setup programs meet it on each version: the default printer in win.ini,
// a paused printer holding its jobs, calls while the Spooler service is stopped, libraries
// in use, the records AddPrinter, OpenPrinter and SetPrinter refuse, and the Ex forms of
// driver registration.
#include "spooler_fixture.h"

#include <win/windows.h>
#include <winplat/shell/shell_services.h>
#include <winplat/spooler/spooler_testing.h>

#include <cstring>
#include <functional>

namespace {

// The model's printer "RV4400" on LPT1:, registered as each version's setup does it.
class SpoolerRules : public spooltest::ModelPrinterTest, public ::testing::WithParamInterface<const char*> {
 protected:
  std::string Os() const override { return GetParam(); }
  void SetUp() override {
    rvtest::MachineTest::SetUp();
    if (winplat::Machine().IsNT()) {
      std::string error;
      auto package = rvtest::MakeTempFolder("nopackage");
      bool installed = rvinstall::InstallModelPrinter(package, u"RV4400", u"LPT1:", &error);
      std::filesystem::remove_all(package);
      ASSERT_TRUE(installed) << error;
    } else {
      Install9xDriver();
      ASSERT_TRUE(AddModelPrinter(u"RV4400", u"LPT1:")) << GetLastError();
    }
  }
  bool Nt() const { return winplat::Machine().IsNT(); }
  void PutFile(const std::u16string& path) {
    auto host = winplat::ResolveWinPath(path);
    ASSERT_TRUE(host);
    std::ofstream(host->host).put('\0');
  }
  std::string WinIniDevice() {
    char device[256] = {};
    GetProfileStringA("windows", "device", "", device, sizeof device);
    return device;
  }
  // Prints one small raw job; the job's id.
  DWORD PrintJob(HANDLE h) {
    DOC_INFO_1W doc = {const_cast<LPWSTR>(u"held"), nullptr, nullptr};
    DWORD job = StartDocPrinterW(h, 1, reinterpret_cast<LPBYTE>(&doc));
    DWORD written = 0;
    EXPECT_TRUE(WritePrinter(h, const_cast<char*>("page"), 4, &written));
    EXPECT_TRUE(EndDocPrinter(h));
    return job;
  }
  DWORD JobCount(HANDLE h) {
    DWORD needed = 0, count = 0;
    EnumJobsW(h, 0, 99, 1, nullptr, 0, &needed, &count);
    std::vector<BYTE> buffer(needed);
    EXPECT_TRUE(EnumJobsW(h, 0, 99, 1, buffer.data(), needed, &needed, &count));
    return count;
  }
  void StopSpooler() {
    SC_HANDLE scm = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
    SC_HANDLE spooler = OpenServiceA(scm, "Spooler", SERVICE_ALL_ACCESS);
    SERVICE_STATUS status{};
    EXPECT_TRUE(ControlService(spooler, SERVICE_CONTROL_STOP, &status)) << GetLastError();
    CloseServiceHandle(spooler);
    CloseServiceHandle(scm);
  }
};

TEST_P(SpoolerRules, WinIniDeviceFollowsTheDefaultPrinter) {
  ASSERT_TRUE(SetDefaultPrinterA("RV4400")) << GetLastError();
  EXPECT_EQ(WinIniDevice(), "RV4400,winspool,LPT1:");
  // A rename and a deletion carry the entry along.
  HANDLE h = Open(u"RV4400");
  DWORD needed = 0;
  GetPrinterA(h, 2, nullptr, 0, &needed);
  std::vector<BYTE> buffer(needed);
  ASSERT_TRUE(GetPrinterA(h, 2, buffer.data(), needed, &needed));
  auto* info = reinterpret_cast<PRINTER_INFO_2A*>(buffer.data());
  info->pPrinterName = const_cast<char*>("Office");
  ASSERT_TRUE(SetPrinterA(h, 2, buffer.data(), 0)) << GetLastError();
  EXPECT_EQ(WinIniDevice(), "Office,winspool,LPT1:");
  ASSERT_TRUE(DeletePrinter(h));
  ClosePrinter(h);
  EXPECT_EQ(WinIniDevice(), "");
}

// A user without a default printer gets the next printer added, whoever adds it; a default
// that exists stays.
TEST_P(SpoolerRules, TheFirstPrinterAddedBecomesTheDefault) {
  auto Default = [] {
    char name[64] = {};
    DWORD size = sizeof name;
    return GetDefaultPrinterA(name, &size) ? std::string(name) : std::string();
  };
  // The fixture's printer was the machine's first.
  EXPECT_EQ(Default(), "RV4400");
  EXPECT_EQ(WinIniDevice(), "RV4400,winspool,LPT1:");
  struct Step {
    const char* name;
    std::function<void()> act;
    const char* defaultAfter;
    const char* winIniAfter;
  };
  auto add = [this](const char16_t* name, const char16_t* port, DWORD attributes) {
    ASSERT_TRUE(AddModelPrinter(name, port, attributes)) << GetLastError();
  };
  auto remove = [this](const char16_t* name) {
    HANDLE h = Open(name);
    ASSERT_TRUE(DeletePrinter(h)) << GetLastError();
    ClosePrinter(h);
  };
  const Step steps[] = {
      {"a second printer leaves the default alone", [&] { add(u"Second", u"LPT2:", 0); }, "RV4400",
       "RV4400,winspool,LPT1:"},
      {"the default deleted: none is left", [&] { remove(u"RV4400"); }, "", ""},
      {"the next printer added takes it", [&] { add(u"Third", u"LPT1:", 0); }, "Third", "Third,winspool,LPT1:"},
      // 95/98 keep the default as a printer attribute; NT takes it from SetDefaultPrinter only.
      {"a printer that asks for it", [&] { add(u"Fourth", u"LPT2:", PRINTER_ATTRIBUTE_DEFAULT); },
       Nt() ? "Third" : "Fourth", Nt() ? "Third,winspool,LPT1:" : "Fourth,winspool,LPT2:"},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    step.act();
    EXPECT_EQ(Default(), step.defaultAfter);
    EXPECT_EQ(WinIniDevice(), step.winIniAfter);
  }
}

TEST_P(SpoolerRules, APausedPrinterHoldsItsJobsUntilResumed) {
  HANDLE h = Open(u"RV4400");
  ASSERT_TRUE(SetPrinterW(h, 0, nullptr, PRINTER_CONTROL_PAUSE));
  DWORD job = PrintJob(h);
  ASSERT_NE(job, 0u);
  EXPECT_EQ(JobCount(h), 1u);
  EXPECT_TRUE(winplat::spooler::PortOutput(u"LPT1:").empty());
  ASSERT_TRUE(SetPrinterW(h, 0, nullptr, PRINTER_CONTROL_RESUME));
  EXPECT_EQ(JobCount(h), 0u);
  ASSERT_EQ(winplat::spooler::PortOutput(u"LPT1:").size(), 1u);
  ClosePrinter(h);
}

TEST_P(SpoolerRules, CallsFailWhileTheSpoolerServiceIsStopped) {
  if (!Nt()) {
    EXPECT_TRUE(winplat::services::SpoolerAvailable());  // 95/98/Me have no such service
    return;
  }
  HANDLE before = Open(u"RV4400");
  StopSpooler();
  DWORD needed = 0, count = 0;
  HANDLE h = nullptr;
  char name[] = "RV4400";
  char dir[MAX_PATH];
  PRINTER_INFO_2A add = {};
  add.pPrinterName = const_cast<char*>("Second");
  add.pPortName = const_cast<char*>("LPT2:");
  add.pDriverName = const_cast<char*>("Hadrel RV4400");
  add.pPrintProcessor = const_cast<char*>("WinPrint");
  const std::pair<const char*, std::function<BOOL()>> calls[] = {
      {"OpenPrinterA", [&] { return OpenPrinterA(name, &h, nullptr); }},
      {"AddPrinterA", [&] { return AddPrinterA(nullptr, 2, reinterpret_cast<LPBYTE>(&add)) != nullptr; }},
      {"EnumPrintersA", [&] { return EnumPrintersA(PRINTER_ENUM_LOCAL, nullptr, 2, nullptr, 0, &needed, &count); }},
      {"EnumMonitorsA", [&] { return EnumMonitorsA(nullptr, 1, nullptr, 0, &needed, &count); }},
      {"EnumPortsA", [&] { return EnumPortsA(nullptr, 1, nullptr, 0, &needed, &count); }},
      {"EnumPrinterDriversA", [&] { return EnumPrinterDriversA(nullptr, nullptr, 1, nullptr, 0, &needed, &count); }},
      {"GetPrinterDriverDirectoryA",
       [&] { return GetPrinterDriverDirectoryA(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(dir), sizeof dir, &needed); }},
      {"DeletePrinterDriverA", [&] { return DeletePrinterDriverA(nullptr, nullptr, const_cast<char*>("Hadrel RV4400")); }},
      {"GetPrinterA", [&] { return GetPrinterA(before, 2, nullptr, 0, &needed); }},
      {"StartDocPrinterW", [&] { return StartDocPrinterW(before, 1, nullptr) != 0; }},
  };
  for (auto& [call, run] : calls) {
    SetLastError(0);
    EXPECT_FALSE(run()) << call;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(RPC_S_SERVER_UNAVAILABLE)) << call;
  }
  ClosePrinter(before);
}

TEST_P(SpoolerRules, MonitorLibrariesAreInUseWhileTheSpoolerRuns) {
  std::string library = winplat::ToUtf8(winplat::Machine().systemDir) +
                        (winplat::Machine().majorVersion >= 5 && Nt() ? "\\localspl.dll" : "\\localmon.dll");
  EXPECT_FALSE(DeleteFileA(library.c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  HANDLE f = CreateFileA(library.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_EQ(f, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  // The delayed deletion is how an uninstaller gets rid of one.
  if (!Nt()) return;
  EXPECT_TRUE(MoveFileExA(library.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT));
  StopSpooler();
  EXPECT_TRUE(DeleteFileA(library.c_str())) << GetLastError();
}

TEST_P(SpoolerRules, ADriverLibraryInUseIsNeitherReplacedNorDeleted) {
  std::u16string folder = Nt() ? winplat::Machine().systemDir + u"\\spool\\DRIVERS\\W32X86\\3" : winplat::Machine().systemDir;
  std::u16string path = folder + u"\\SpoolUiFull.dll";
  auto host = winplat::ResolveWinPath(path);
  ASSERT_TRUE(host);
  std::filesystem::copy_file(SPOOL_UI_FULL, host->host);
  std::u16string name = u"Loaded Driver", env = Nt() ? u"Windows NT x86" : u"Windows 4.0";
  DRIVER_INFO_2W info = {Nt() ? 3u : 1024u, name.data(), env.data(), path.data(), path.data(), path.data()};
  ASSERT_TRUE(AddPrinterDriverExW(nullptr, 2, reinterpret_cast<LPBYTE>(&info), APD_COPY_NEW_FILES)) << GetLastError();
  HMODULE module = LoadLibraryW(path.c_str());
  ASSERT_NE(module, nullptr);
  // A newer copy staged in the driver folder cannot replace the loaded one.
  if (Nt()) {
    auto staged = winplat::ResolveWinPath(winplat::Machine().systemDir + u"\\spool\\DRIVERS\\W32X86\\SpoolUiFull.dll");
    std::filesystem::copy_file(SPOOL_UI_FULL, staged->host);
    EXPECT_FALSE(AddPrinterDriverExW(nullptr, 2, reinterpret_cast<LPBYTE>(&info), APD_COPY_ALL_FILES));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    std::filesystem::remove(staged->host);
  }
  EXPECT_FALSE(DeletePrinterDriverExW(nullptr, nullptr, name.data(), DPD_DELETE_ALL_FILES, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PRINTER_DRIVER_IN_USE));
  EXPECT_NE(GetFileAttributesW(path.c_str()), INVALID_FILE_ATTRIBUTES);
  FreeLibrary(module);
  EXPECT_TRUE(DeletePrinterDriverExW(nullptr, nullptr, name.data(), DPD_DELETE_ALL_FILES, 0)) << GetLastError();
  EXPECT_EQ(GetFileAttributesW(path.c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_P(SpoolerRules, DeletePrinterDriverExKeepsFilesAnotherDriverNamesAndChecksTheVersion) {
  std::u16string folder = Nt() ? winplat::Machine().systemDir + u"\\spool\\DRIVERS\\W32X86\\3" : winplat::Machine().systemDir;
  for (auto leaf : {u"own.dll", u"shared.dll"}) PutFile(folder + u"\\" + leaf);
  std::u16string own = folder + u"\\own.dll", shared = folder + u"\\shared.dll", env = Nt() ? u"Windows NT x86" : u"Windows 4.0";
  DWORD version = Nt() ? 3 : 1024;
  std::u16string first = u"First", second = u"Second";
  DRIVER_INFO_2W a = {version, first.data(), env.data(), own.data(), shared.data(), own.data()};
  DRIVER_INFO_2W b = {version, second.data(), env.data(), shared.data(), shared.data(), shared.data()};
  ASSERT_TRUE(AddPrinterDriverExW(nullptr, 2, reinterpret_cast<LPBYTE>(&a), APD_COPY_NEW_FILES));
  ASSERT_TRUE(AddPrinterDriverExW(nullptr, 2, reinterpret_cast<LPBYTE>(&b), APD_COPY_NEW_FILES));
  struct Case {
    DWORD flags, versionFlag;
    DWORD error;
  };
  const Case refused[] = {
      {DPD_DELETE_SPECIFIC_VERSION, version + 1, ERROR_UNKNOWN_PRINTER_DRIVER},
      {DPD_DELETE_UNUSED_FILES, 2, ERROR_INVALID_PARAMETER},  // a version without DPD_DELETE_SPECIFIC_VERSION
      {0x100, 0, ERROR_INVALID_PARAMETER},
  };
  for (auto& c : refused) {
    EXPECT_FALSE(DeletePrinterDriverExW(nullptr, nullptr, first.data(), c.flags, c.versionFlag)) << c.flags;
    EXPECT_EQ(GetLastError(), c.error) << c.flags;
  }
  ASSERT_TRUE(DeletePrinterDriverExW(nullptr, nullptr, first.data(), DPD_DELETE_UNUSED_FILES | DPD_DELETE_SPECIFIC_VERSION,
                                     version))
      << GetLastError();
  EXPECT_EQ(GetFileAttributesW(own.c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_NE(GetFileAttributesW(shared.c_str()), INVALID_FILE_ATTRIBUTES);
  // The printer's own driver is in use by the printer.
  EXPECT_FALSE(DeletePrinterDriverExW(nullptr, nullptr, const_cast<LPWSTR>(u"Hadrel RV4400"), DPD_DELETE_ALL_FILES, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PRINTER_DRIVER_IN_USE));
}

TEST_P(SpoolerRules, AddOpenAndSetPrinterRefuseWhatTheSpoolerDoesNotKnow) {
  struct Case {
    const char* processor;
    const char* datatype;
    DWORD error;  // 0: accepted
  };
  const bool nt = Nt();
  const Case cases[] = {
      {"NoSuchProcessor", "RAW", ERROR_UNKNOWN_PRINTPROCESSOR},
      {"WinPrint", "NoSuchType", ERROR_INVALID_DATATYPE},
      {"WinPrint", "EMF", nt ? static_cast<DWORD>(ERROR_INVALID_DATATYPE) : 0u},  // the 95/98 spool format
      {"WinPrint", "NT EMF 1.008", nt ? 0u : static_cast<DWORD>(ERROR_INVALID_DATATYPE)},
      {"winprint", "raw", 0},
      {"WinPrint", nullptr, 0},
  };
  int n = 0;
  for (auto& c : cases) {
    std::string name = "Case " + std::to_string(n++);
    PRINTER_INFO_2A info = {};
    info.pPrinterName = name.data();
    info.pPortName = const_cast<char*>("LPT2:");
    info.pDriverName = const_cast<char*>("Hadrel RV4400");
    info.pPrintProcessor = const_cast<char*>(c.processor);
    info.pDatatype = const_cast<char*>(c.datatype);
    HANDLE h = AddPrinterA(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
    if (c.error) {
      EXPECT_EQ(h, nullptr) << name;
      EXPECT_EQ(GetLastError(), c.error) << name;
    } else {
      EXPECT_NE(h, nullptr) << name << " " << GetLastError();
    }
    if (h) ClosePrinter(h);
  }

  PRINTER_DEFAULTSA defaults = {const_cast<char*>("NoSuchType"), nullptr, PRINTER_ACCESS_USE};
  HANDLE h = nullptr;
  EXPECT_FALSE(OpenPrinterA(const_cast<char*>("RV4400"), &h, &defaults));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATATYPE));
  defaults.pDatatype = const_cast<char*>("RAW");
  ASSERT_TRUE(OpenPrinterA(const_cast<char*>("RV4400"), &h, &defaults));
  ClosePrinter(h);

  h = Open(u"RV4400");
  DWORD needed = 0;
  GetPrinterA(h, 2, nullptr, 0, &needed);
  std::vector<BYTE> buffer(needed);
  ASSERT_TRUE(GetPrinterA(h, 2, buffer.data(), needed, &needed));
  auto* info = reinterpret_cast<PRINTER_INFO_2A*>(buffer.data());
  info->pPortName = const_cast<char*>("LPT9:");
  EXPECT_FALSE(SetPrinterA(h, 2, buffer.data(), 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_UNKNOWN_PORT));
  info->pPortName = const_cast<char*>("LPT2:");
  EXPECT_TRUE(SetPrinterA(h, 2, buffer.data(), 0)) << GetLastError();
  ClosePrinter(h);
}

INSTANTIATE_TEST_SUITE_P(Versions, SpoolerRules, ::testing::Values("98", "nt4", "xp"),
                         [](const auto& info) { return std::string("os") + info.param; });

}  // namespace
