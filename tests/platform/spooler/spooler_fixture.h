// A machine with the model's printer "RV4400" on LPT1: (driver files as empty stand-ins), and
// small helpers for the spooler's needed-size protocol.
#pragma once

#include <win/windows.h>
#include <winplat/machine/machine.h>
#include <winplat/machine/paths.h>
#include <winplat/text/text.h>

#include <model_printer.h>

#include <fstream>
#include <string>
#include <vector>

#include "machine_fixture.h"

namespace spooltest {

// Builds on the machine test by installing the model printer on LPT1: from an empty folder before
// each test. An install failure stops the test with the reported error.
class ModelPrinterTest : public rvtest::MachineTest {
 protected:
  void SetUp() override {
    rvtest::MachineTest::SetUp();
    std::string error;
    ASSERT_TRUE(rvinstall::InstallModelPrinter(rvtest::MakeTempFolder("nopackage"), u"RV4400", u"LPT1:", &error))
        << error;
  }
  // Opens with the given rights, all access by default. A failed open is reported with the name
  // and error, but the test goes on with a null handle.
  HANDLE Open(std::u16string name, ACCESS_MASK access = PRINTER_ALL_ACCESS) {
    PRINTER_DEFAULTSW defaults = {nullptr, nullptr, access};
    HANDLE h = nullptr;
    EXPECT_TRUE(OpenPrinterW(name.data(), &h, &defaults)) << winplat::ToUtf8(name) << " " << GetLastError();
    return h;
  }
  // An empty file standing in for a library in the system folder.
  void PutSystemFile(const std::u16string& leaf) {
    // Writes one zero byte to the host path that the system-folder path maps to.
    auto path = winplat::ResolveWinPath(winplat::Machine().systemDir + u"\\" + leaf);
    ASSERT_TRUE(path);
    std::ofstream(path->host).put('\0');
  }
  // Changes only the admin flag. The ini is written first and then reloaded, so calls made later
  // see the new rights.
  void SetAdmin(bool admin) {
    auto config = winplat::Machine();
    config.isAdmin = admin;
    std::string error;
    ASSERT_TRUE(winplat::WriteMachineIni(config, &error));
    winplat::ReloadMachine();
  }
  // On a 95/98 machine: the model's driver as the 95/98 setup registers it (stand-in file).
  void Install9xDriver() {
    PutSystemFile(u"RV449dr.drv");
    std::u16string name = u"Hadrel RV4400", env = u"Windows 4.0", file = u"RV449dr.drv";
    // The same file serves as driver, data and config file; the leading number fills the driver's
    // version field.
    DRIVER_INFO_2W info = {1024, name.data(), env.data(), file.data(), file.data(), file.data()};
    ASSERT_TRUE(AddPrinterDriverW(nullptr, 2, reinterpret_cast<LPBYTE>(&info))) << GetLastError();
  }
  // Adds a printer of the model driver on a port; the handle is closed.
  bool AddModelPrinter(std::u16string name, std::u16string port, DWORD attributes = 0) {
    std::u16string driver = u"Hadrel RV4400", processor = u"WinPrint";
    PRINTER_INFO_2W info = {};
    info.pPrinterName = name.data();
    info.pPortName = port.data();
    info.pDriverName = driver.data();
    info.pPrintProcessor = processor.data();
    info.Attributes = attributes;
    // Returns whether AddPrinterW gave a handle, and closes that handle so nothing holds the new
    // printer.
    HANDLE h = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
    if (h) ClosePrinter(h);
    return h != nullptr;
  }
  // Opens with no defaults; a printer that cannot be opened counts as missing.
  bool PrinterExists(std::u16string name) {
    HANDLE h = nullptr;
    if (!OpenPrinterW(name.data(), &h, nullptr)) return false;
    ClosePrinter(h);
    return true;
  }
  // Reads the level-2 status and returns ~0u when the record cannot be read.
  DWORD Status(HANDLE h) {
    DWORD needed = 0;
    GetPrinterW(h, 2, nullptr, 0, &needed);
    std::vector<BYTE> buffer(needed);
    if (!GetPrinterW(h, 2, buffer.data(), needed, &needed)) return ~0u;
    return reinterpret_cast<PRINTER_INFO_2W*>(buffer.data())->Status;
  }
};

// The records of an enumeration, fetched with the needed-size protocol.
template <class Record, class Call>
std::vector<Record> Enumerate(std::vector<BYTE>& storage, Call call) {
  // The first call, with no buffer, should fail with insufficient buffer and report the size; the
  // second call fills storage. Records are copied by value, but their string pointers point into
  // storage, so the caller must keep storage alive as long as the records.
  DWORD needed = 0, count = 0;
  if (!call(nullptr, 0, &needed, &count)) {
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  }
  storage.assign(needed, 0);
  EXPECT_TRUE(call(storage.data(), needed, &needed, &count)) << GetLastError();
  std::vector<Record> records;
  // Copies no more records than fit in storage: with count 3 but room for 2, only 2 are copied.
  for (DWORD i = 0; i < count && (i + 1) * sizeof(Record) <= storage.size(); ++i)
    records.push_back(reinterpret_cast<const Record*>(storage.data())[i]);
  return records;
}

inline std::vector<PORT_INFO_2W> Ports(std::vector<BYTE>& storage) {
  return Enumerate<PORT_INFO_2W>(storage, [](BYTE* b, DWORD n, DWORD* needed, DWORD* count) {
    return EnumPortsW(nullptr, 2, b, n, needed, count);
  });
}

// The names are copied out while the local storage still exists.
inline std::vector<std::u16string> PortNames() {
  std::vector<BYTE> storage;
  std::vector<std::u16string> names;
  for (auto& p : Ports(storage)) names.emplace_back(p.pPortName);
  return names;
}

inline std::vector<std::u16string> MonitorNames() {
  std::vector<BYTE> storage;
  std::vector<std::u16string> names;
  auto list = Enumerate<MONITOR_INFO_1W>(storage, [](BYTE* b, DWORD n, DWORD* needed, DWORD* count) {
    return EnumMonitorsW(nullptr, 1, b, n, needed, count);
  });
  for (auto& m : list) names.emplace_back(m.pName);
  return names;
}

}  // namespace spooltest
