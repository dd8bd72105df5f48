#include "statmon_fixture.h"

#include <model_printer.h>
#include <rvpng/png_writer.h>
#include <win/test_robot.h>
#include <winplat/machine/clock.h>
#include <winplat/machine/paths.h>
#include <winplat/spooler/spooler_testing.h>
#include <winplat/user/user_testing.h>

#include <fstream>
#include <vector>

namespace smtest {

void StatmonTest::SetUp() {
  MachineTest::SetUp();
  winplat::clock_testing::Drive();
  winplat::user::testing::ClearRecords();
  running_ = false;
  exitCode_ = -1;
  driverInstalled_ = false;
}

void StatmonTest::TearDown() {
  if (running_) {
    EndStatusMonitor();
    Pump();
  }
  running_ = false;
  MachineTest::TearDown();
}

void StatmonTest::AddModelPrinter(const std::u16string& name, const std::u16string& port) {
  if (!driverInstalled_ && lmstub::IsNtMachine()) {
    std::string error;
    ASSERT_TRUE(rvinstall::InstallModelPrinter(rvtest::BuildDir() / "package", name, port, &error)) << error;
    driverInstalled_ = true;
    return;
  }
  if (!driverInstalled_) {
    // Windows 98 and Me: the model's own driver there is outside the package; a stand-in with
    // the language monitor is enough for the monitor, which never prints on them in tests.
    WCHAR dir[MAX_PATH];
    DWORD needed = 0;
    ASSERT_TRUE(GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(dir), sizeof dir, &needed));
    auto folder = winplat::ResolveWinPath(dir);
    ASSERT_TRUE(folder);
    for (const char* leaf : {"RV442dr9.drv", "RV442.dat"}) std::ofstream(folder->host / leaf).put('\0');
    std::u16string driver = u"Hadrel RV4400", path = std::u16string(dir) + u"\\RV442dr9.drv",
                   data = std::u16string(dir) + u"\\RV442.dat", monitor = u"Hadrel RV4400 Language Monitor";
    DRIVER_INFO_3W info = {};
    info.cVersion = 0;
    info.pName = driver.data();
    info.pDriverPath = path.data();
    info.pDataFile = data.data();
    info.pConfigFile = path.data();
    info.pMonitorName = monitor.data();
    ASSERT_TRUE(AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&info))) << GetLastError();
    driverInstalled_ = true;
  }
  std::u16string printer = name, p = port, driver = u"Hadrel RV4400", processor = u"WinPrint", datatype = u"RAW";
  PRINTER_INFO_2W info = {};
  info.pPrinterName = printer.data();
  info.pPortName = p.data();
  info.pDriverName = driver.data();
  info.pPrintProcessor = processor.data();
  info.pDatatype = datatype.data();
  HANDLE h = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
  ASSERT_TRUE(h) << GetLastError();
  ClosePrinter(h);
}

namespace {
bool UsbMonitorInstalled() {
  DWORD needed = 0, count = 0;
  EnumMonitorsW(nullptr, 1, nullptr, 0, &needed, &count);
  std::vector<BYTE> buffer(needed + 1);
  if (!EnumMonitorsW(nullptr, 1, buffer.data(), needed, &needed, &count)) return false;
  auto* monitors = reinterpret_cast<MONITOR_INFO_1W*>(buffer.data());
  for (DWORD i = 0; i < count; ++i)
    if (std::u16string_view(reinterpret_cast<const char16_t*>(monitors[i].pName)) == u"USB Monitor") return true;
  return false;
}
}  // namespace

std::u16string StatmonTest::ConnectUsbPrinter() {
  // Windows 2000 and later ship the USB Monitor; on 98 and Me the package brings it.
  if (!UsbMonitorInstalled()) {
    WCHAR system[MAX_PATH];
    GetSystemDirectoryW(system, MAX_PATH);
    auto folder = winplat::ResolveWinPath(system);
    std::ofstream(folder->host / "usbmon.dll").put('\0');
    std::u16string name = u"USB Monitor", env = lmstub::IsNtMachine() ? u"Windows NT x86" : u"Windows 4.0",
                   dll = u"usbmon.dll";
    MONITOR_INFO_2W info = {name.data(), env.data(), dll.data()};
    EXPECT_TRUE(AddMonitorW(nullptr, 2, reinterpret_cast<LPBYTE>(&info))) << GetLastError();
  }
  std::u16string printer;
  std::string error;
  EXPECT_TRUE(winplat::spooler::ConnectUsbPrinter(&printer, &error)) << error;
  return printer;
}

int StatmonTest::Start(const char* commandLine) {
  int code = StartStatusMonitor(GetModuleHandleA(nullptr), commandLine);
  running_ = code == SM_RUNNING;
  if (running_) Pump();
  return code;
}

bool StatmonTest::Pump() {
  if (!running_) return false;
  int code = 0;
  if (!PumpStatusMonitor(&code)) {
    running_ = false;
    exitCode_ = code;
    EndStatusMonitor();
  }
  return running_;
}

void StatmonTest::Run(DWORD ms) {
  for (DWORD done = 0; done < ms && running_;) {
    DWORD step = std::min<DWORD>(100, ms - done);
    winplat::clock_testing::Advance(step);
    done += step;
    Pump();
  }
}

void StatmonTest::Report(WORD status, WORD detail) {
  ASSERT_TRUE(lmstub::Report(status, detail));
  Pump();
}

DWORD StatmonTest::HoldJob(const std::u16string& printer, const std::u16string& document) {
  std::u16string name = printer, doc = document;
  HANDLE h = nullptr;
  EXPECT_TRUE(OpenPrinterW(name.data(), &h, nullptr));
  DOC_INFO_1W info = {doc.data(), nullptr, nullptr};
  DWORD id = StartDocPrinterW(h, 1, reinterpret_cast<LPBYTE>(&info));
  EXPECT_NE(id, 0u);
  EXPECT_TRUE(SetJobW(h, id, 0, nullptr, JOB_CONTROL_PAUSE));
  EXPECT_TRUE(EndDocPrinter(h));
  ClosePrinter(h);
  return id;
}

DWORD StatmonTest::QueuedJobs(const std::u16string& printer) {
  std::u16string name = printer;
  HANDLE h = nullptr;
  if (!OpenPrinterW(name.data(), &h, nullptr)) return 0;
  DWORD needed = 0, count = 0;
  EnumJobsW(h, 0, 100, 1, nullptr, 0, &needed, &count);
  std::vector<BYTE> buffer(needed + 1);
  EnumJobsW(h, 0, 100, 1, buffer.data(), needed, &needed, &count);
  ClosePrinter(h);
  return count;
}

DWORD StatmonTest::SpoolerStatus(const std::u16string& printer) {
  std::u16string name = printer;
  HANDLE h = nullptr;
  if (!OpenPrinterW(name.data(), &h, nullptr)) return 0xFFFFFFFF;
  DWORD needed = 0;
  GetPrinterW(h, 2, nullptr, 0, &needed);
  std::vector<BYTE> buffer(needed);
  DWORD status = 0xFFFFFFFF;
  if (GetPrinterW(h, 2, buffer.data(), needed, &needed)) status = reinterpret_cast<PRINTER_INFO_2W*>(buffer.data())->Status;
  ClosePrinter(h);
  return status;
}

winplat::user::testing::Image StatmonTest::Render(HWND window, const std::string& name) {
  winplat::user::testing::Image image;
  EXPECT_TRUE(win::test::Robot(window).Render(&image));
  rvpng::RgbImage rgb{static_cast<uint32_t>(image.width), static_cast<uint32_t>(image.height), image.pixels.data(),
                      static_cast<size_t>(image.width)};
  std::string error;
  EXPECT_TRUE(rvpng::Write((rvtest::BuildDir() / ("statmon_" + name + ".png")).string(), rgb, &error)) << error;
  return image;
}

}  // namespace smtest
