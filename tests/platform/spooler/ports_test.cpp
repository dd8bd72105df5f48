/*
 * Tests the spooler's ports, port monitors and print processors on the model machine that
 * spooltest::ModelPrinterTest sets up, calling the Win32 printing API directly. Each test starts
 * from the fixture's fresh machine (built-in monitors, local ports and a printer named RV4400). It
 * changes that machine through the fixture helpers (Open, Recreate, SetAdmin, PutSystemFile,
 * AddModelPrinter) and reads the result back through the spooltest enumeration helpers, the
 * registry store or the machine dump. PortsTest adds helpers for transceiver handles: open one
 * with OpenXcv, send commands with Xcv, then close it with ClosePrinter. Several tests depend on
 * order: a monitor or port can only go once every printer using it has been deleted.
 */
#include <winplat/machine/dump.h>
#include <winplat/machine/registry_store.h>
#include <winplat/spooler/spooler_testing.h>

#include <algorithm>
#include <cstring>
#include <sstream>

#include "spooler_fixture.h"

namespace {

using spooltest::Enumerate;
using spooltest::MonitorNames;
using spooltest::PortNames;

// Compares case-insensitively through winplat::EqualsNoCase, so a port deleted by any spelling
// counts as gone.
bool Has(const std::vector<std::u16string>& names, std::u16string_view name) {
  return std::any_of(names.begin(), names.end(), [&](auto& n) { return winplat::EqualsNoCase(n, name); });
}

class PortsTest : public spooltest::ModelPrinterTest {
 protected:
  // The leading comma leaves the server part empty, giving names such as ",XcvMonitor Local Port".
  // The default administer access is what AddPort needs; an enumerate-only handle gets
  // ERROR_ACCESS_DENIED as the command status.
  HANDLE OpenXcv(std::u16string target, ACCESS_MASK access = SERVER_ACCESS_ADMINISTER) {
    return Open(u"," + target, access);
  }
  // The monitor's status for the command, or ~0 when the call itself failed.
  DWORD Xcv(HANDLE h, const char16_t* command, const void* input, DWORD bytes) {
    // Both outputs are seeded with values the spooler would not leave behind, so the check on
    // needed shows the call really wrote it. The output buffer is null with size zero because none
    // of the commands used here return data.
    DWORD status = ~0u, needed = 7;
    if (!XcvDataW(h, command, static_cast<PBYTE>(const_cast<void*>(input)), bytes, nullptr, 0, &needed, &status))
      return ~0u;
    EXPECT_EQ(needed, 0u);
    return status;
  }
  // Builds a record the TCP/IP monitor accepts: version 1, LPR protocol, port 515, cbSize of the
  // whole struct, and the host in both address fields. The string terminators come from the zeroed
  // d. Tests copy it and spoil one field at a time.
  static PORT_DATA_1 TcpRecord(const char16_t* name, const char16_t* host) {
    PORT_DATA_1 d = {};
    std::u16string n = name, a = host;
    std::copy(n.begin(), n.end(), d.sztPortName);
    std::copy(a.begin(), a.end(), d.sztHostAddress);
    std::copy(a.begin(), a.end(), d.sztIPAddress);
    std::u16string queue = u"lp";
    std::copy(queue.begin(), queue.end(), d.sztQueue);
    d.dwVersion = 1;
    d.dwProtocol = PROTOCOL_LPR_TYPE;
    d.cbSize = sizeof d;
    d.dwDoubleSpool = 1;
    d.dwPortNumber = 515;
    d.dwSNMPDevIndex = 1;
    return d;
  }
  // The library is placed first because AddMonitor refuses a missing DLL with ERROR_MOD_NOT_FOUND.
  // The MONITOR_INFO_2W points into the local strings, which is enough since they are only read
  // during the call.
  void AddMonitor(std::u16string name, std::u16string dll) {
    PutSystemFile(dll);
    std::u16string env = u"Windows NT x86";
    MONITOR_INFO_2W info = {name.data(), env.data(), dll.data()};
    ASSERT_TRUE(AddMonitorW(nullptr, 2, reinterpret_cast<LPBYTE>(&info))) << GetLastError();
  }
};

TEST_F(PortsTest, AFreshMachineHasTheBuiltInMonitorsAndLocalPorts) {
  std::vector<BYTE> storage;
  // storage keeps the bytes behind each record's string pointers, so it stays in scope while
  // monitors is read.
  auto monitors = Enumerate<MONITOR_INFO_2W>(storage, [](BYTE* b, DWORD n, DWORD* needed, DWORD* count) {
    return EnumMonitorsW(nullptr, 2, b, n, needed, count);
  });
  // Exactly three built-in monitors, in this fixed order.
  ASSERT_EQ(monitors.size(), 3u);
  EXPECT_EQ(std::u16string(monitors[0].pName), u"Local Port");
  EXPECT_EQ(std::u16string(monitors[0].pEnvironment), u"Windows NT x86");
  EXPECT_EQ(std::u16string(monitors[1].pName), u"Standard TCP/IP Port");
  EXPECT_EQ(std::u16string(monitors[1].pDLLName), u"tcpmon.dll");
  EXPECT_EQ(std::u16string(monitors[2].pName), u"USB Monitor");  // XP ships it
  EXPECT_EQ(std::u16string(monitors[2].pDLLName), u"usbmon.dll");

  // storage is reused here; monitors is not read after this point.
  auto ports = spooltest::Ports(storage);
  std::vector<std::u16string> names;
  for (auto& p : ports) {
    names.emplace_back(p.pPortName);
    EXPECT_EQ(std::u16string(p.pMonitorName), u"Local Port");
    EXPECT_TRUE(p.fPortType & PORT_TYPE_WRITE);
  }
  // Eight local ports, all owned by Local Port, listed in this exact order.
  EXPECT_EQ(names, (std::vector<std::u16string>{u"LPT1:", u"LPT2:", u"LPT3:", u"COM1:", u"COM2:", u"COM3:", u"COM4:",
                                               u"FILE:"}));

  // A short buffer gets the size and is left alone; other levels and servers are refused.
  DWORD needed = 0, count = 9;
  // The 0xEE fill lets the test see that a failed call leaves the buffer untouched, and count
  // starts at 9 to show that it is reset to 0.
  std::vector<BYTE> small(16, 0xEE);
  EXPECT_FALSE(EnumPortsW(nullptr, 1, small.data(), 16, &needed, &count));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(small[0], 0xEE);
  EXPECT_FALSE(EnumPortsW(nullptr, 3, nullptr, 0, &needed, &count));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_LEVEL));
  // Any server name other than the local machine is refused, even for enumeration.
  EXPECT_FALSE(EnumMonitorsW(const_cast<LPWSTR>(u"\\\\OTHER"), 1, nullptr, 0, &needed, &count));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_NAME));

  // Windows 98 has no TCP/IP monitor.
  Recreate("98");
  // Recreate rebuilds the whole machine as the "98" variant, whose only monitor is Local Port.
  EXPECT_EQ(MonitorNames(), std::vector<std::u16string>{u"Local Port"});
}

// The cases share one machine and run in order, so the first install is what turns the next two
// into duplicates. The environment is matched without case ("X86" is stored as "x86") and so is
// the name. The USB Monitor cases show the order of checks: environment, level and rights are all
// refused before the duplicate check is reached.
TEST_F(PortsTest, AddMonitorChecksItsRecordTheLibraryAndTheRights) {
  PutSystemFile(u"RV442LM.dll");
  struct Case {
    const char* name;
    const char* env;
    const char* dll;
    bool admin;
    DWORD level, error;
  } cases[] = {
      {"Hadrel RV4400 Language Monitor", "Windows NT X86", "RV442LM.dll", true, 2, 0},  // the setup's spelling
      {"Hadrel RV4400 Language Monitor", "Windows NT x86", "RV442LM.dll", true, 2,
       ERROR_PRINT_MONITOR_ALREADY_INSTALLED},
      {"HADREL RV4400 LANGUAGE MONITOR", nullptr, "RV442LM.dll", true, 2, ERROR_PRINT_MONITOR_ALREADY_INSTALLED},
      {"Other Monitor", "Windows NT x86", "othermon.dll", true, 2, ERROR_MOD_NOT_FOUND},
      {"USB Monitor", "Windows NT x86", "usbmon.dll", true, 2, ERROR_PRINT_MONITOR_ALREADY_INSTALLED},  // XP ships it
      {"USB Monitor", "Windows 4.0", "RV442LM.dll", true, 2, ERROR_INVALID_ENVIRONMENT},
      {"USB Monitor", "Windows NT x86", "RV442LM.dll", true, 1, ERROR_INVALID_LEVEL},
      {"USB Monitor", "Windows NT x86", "RV442LM.dll", false, 2, ERROR_ACCESS_DENIED},
      {"", "Windows NT x86", "RV442LM.dll", true, 2, ERROR_INVALID_PARAMETER},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " / " + (c.env ? c.env : "(none)") + " / " + c.dll);
    // Set per case because the admin flag stays on the fixture between calls.
    SetAdmin(c.admin);
    MONITOR_INFO_2A info = {const_cast<LPSTR>(c.name), const_cast<LPSTR>(c.env), const_cast<LPSTR>(c.dll)};
    // Compares success against the expectation; the error code is checked only in the cases that
    // must fail.
    EXPECT_EQ(AddMonitorA(nullptr, c.level, reinterpret_cast<LPBYTE>(&info)) != FALSE, c.error == 0);
    if (c.error) {
      EXPECT_EQ(GetLastError(), c.error);
    }
  }
  std::vector<BYTE> storage;
  auto monitors = Enumerate<MONITOR_INFO_2A>(storage, [](BYTE* b, DWORD n, DWORD* needed, DWORD* count) {
    return EnumMonitorsA(nullptr, 2, b, n, needed, count);
  });
  // The three built-ins plus the one added above. The new name sorts first.
  ASSERT_EQ(monitors.size(), 4u);  // in the registry's order of names
  EXPECT_STREQ(monitors[0].pName, "Hadrel RV4400 Language Monitor");
  EXPECT_STREQ(monitors[0].pEnvironment, "Windows NT x86");
  EXPECT_STREQ(monitors[0].pDLLName, "RV442LM.dll");
  // Where the setup's own monitor key lies.
  winplat::registry::ValueData driver;
  // The monitor is stored as a key under Control\Print\Monitors named after it, with a Driver
  // value holding the DLL name. A return of 0 means the value was read.
  ASSERT_EQ(winplat::registry::GetValue(winplat::registry::Hive::LocalMachine,
                                        u"SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\Hadrel RV4400 "
                                        u"Language Monitor",
                                        u"Driver", &driver),
            0);
  EXPECT_EQ(winplat::registry::AsString(driver), u"RV442LM.dll");
}

// There are two separate holds on a monitor: a printer on one of its ports, and a printer whose
// driver names it as language monitor. Each hold has to be released before the delete works.
TEST_F(PortsTest, AMonitorStaysWhileAPrinterUsesItsPortOrNamesItAsLanguageMonitor) {
  AddMonitor(u"Hadrel RV4400 Language Monitor", u"RV442LM.dll");  // XP ships the USB Monitor
  std::u16string printer;
  std::string error;
  // On failure the helper fills error, and the assert message shows it.
  ASSERT_TRUE(winplat::spooler::ConnectUsbPrinter(&printer, &error)) << error;
  ASSERT_EQ(printer, u"Hadrel RV4400");

  for (const char* name : {"Hadrel RV4400 Language Monitor", "USB Monitor"}) {
    EXPECT_FALSE(DeleteMonitorA(nullptr, nullptr, const_cast<LPSTR>(name))) << name;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PRINT_MONITOR_IN_USE)) << name;
  }
  // USB001 is the connected printer's port, so deleting it reports ERROR_BUSY rather than
  // ERROR_UNKNOWN_PORT.
  EXPECT_FALSE(DeletePortA(nullptr, nullptr, const_cast<LPSTR>("USB001")));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BUSY));

  HANDLE usb = Open(u"Hadrel RV4400");
  // The printer is deleted through its open handle, and the handle is closed afterwards.
  ASSERT_TRUE(DeletePrinter(usb));
  ClosePrinter(usb);
  // Deleting a monitor also removes every port it owned.
  EXPECT_TRUE(DeleteMonitorW(nullptr, nullptr, const_cast<LPWSTR>(u"USB Monitor"))) << GetLastError();
  EXPECT_FALSE(Has(PortNames(), u"USB001"));  // the monitor's ports went with it
  // RV4400 on LPT1: still uses the driver that names the language monitor.
  EXPECT_FALSE(DeleteMonitorW(nullptr, nullptr, const_cast<LPWSTR>(u"Hadrel RV4400 Language Monitor")));
  HANDLE lpt = Open(u"RV4400");
  ASSERT_TRUE(DeletePrinter(lpt));
  ClosePrinter(lpt);
  EXPECT_TRUE(DeleteMonitorW(nullptr, nullptr, const_cast<LPWSTR>(u"Hadrel RV4400 Language Monitor")));

  // The cases show the check order. An unknown name gives ERROR_UNKNOWN_PRINT_MONITOR. Built-ins
  // are refused with or without an environment, but a wrong environment is reported before the
  // built-in refusal.
  struct Refused {
    const char16_t* name;
    const char16_t* env;
    DWORD error;
  } refused[] = {
      {u"Hadrel RV4400 Language Monitor", nullptr, ERROR_UNKNOWN_PRINT_MONITOR},
      {u"Local Port", nullptr, ERROR_ACCESS_DENIED},
      {u"Standard TCP/IP Port", u"Windows NT x86", ERROR_ACCESS_DENIED},
      {u"Local Port", u"Windows IA64", ERROR_INVALID_ENVIRONMENT},
  };
  for (const auto& r : refused) {
    EXPECT_FALSE(DeleteMonitorW(nullptr, const_cast<LPWSTR>(r.env), const_cast<LPWSTR>(r.name)));
    EXPECT_EQ(GetLastError(), r.error) << winplat::ToUtf8(r.name);
  }
  // Only the two built-ins remain, because USB Monitor was deleted above.
  EXPECT_EQ(MonitorNames(), (std::vector<std::u16string>{u"Local Port", u"Standard TCP/IP Port"}));
}

TEST_F(PortsTest, TheLocalMonitorAddsANamedPortThatAPrinterThenHoldsBack) {
  HANDLE xcv = OpenXcv(u"XcvMonitor Local Port");
  // The setup hands the local monitor a whole TCP/IP record; only its leading name counts.
  PORT_DATA_1 record = {};
  std::u16string path = u"\\\\srv\\lp1";
  std::copy(path.begin(), path.end(), record.sztPortName);
  record.dwVersion = 1;
  record.dwProtocol = 1;
  record.cbSize = sizeof record;
  record.dwPortNumber = 515;
  EXPECT_EQ(Xcv(xcv, u"AddPort", &record, sizeof record), 0u);
  EXPECT_EQ(Xcv(xcv, u"AddPort", &record, sizeof record), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  // 12 bytes is the five characters plus the terminator at two bytes each; the name collides with
  // a built-in port.
  EXPECT_EQ(Xcv(xcv, u"AddPort", u"LPT1:", 12), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  const char16_t unterminated[4] = {u'X', u'Y', u'Z', u'W'};
  // Eight bytes with no terminator inside them are refused rather than read past.
  EXPECT_EQ(Xcv(xcv, u"AddPort", unterminated, sizeof unterminated), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  // "A,B" with its terminator is 8 bytes. It is refused because a comma separates the ports of a
  // pooled printer, as in "LPT2:,LPT3:".
  EXPECT_EQ(Xcv(xcv, u"AddPort", u"A,B", 8), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(Xcv(xcv, u"MonitorUI", nullptr, 0), static_cast<DWORD>(ERROR_NOT_SUPPORTED));
  ClosePrinter(xcv);
  // Reloading proves the port was written to the hive file and not only kept in memory.
  winplat::ReloadMachine();  // the port is read back from the hive file

  std::vector<BYTE> storage;
  auto ports = spooltest::Ports(storage);
  auto it = std::find_if(ports.begin(), ports.end(), [&](auto& p) { return path == p.pPortName; });
  ASSERT_NE(it, ports.end());
  EXPECT_EQ(std::u16string(it->pMonitorName), u"Local Port");

  ASSERT_TRUE(AddModelPrinter(u"Office", path));
  // A port in use reports ERROR_BUSY until its printer is gone.
  EXPECT_FALSE(DeletePortW(nullptr, nullptr, path.data()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BUSY));
  HANDLE office = Open(u"Office");
  ASSERT_TRUE(DeletePrinter(office));
  ClosePrinter(office);
  // The ANSI call with different case still finds the port.
  EXPECT_TRUE(DeletePortA(nullptr, nullptr, const_cast<LPSTR>("\\\\SRV\\LP1")));  // any case
  EXPECT_FALSE(Has(PortNames(), path));
  EXPECT_FALSE(DeletePortW(nullptr, nullptr, path.data()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_UNKNOWN_PORT));
  // A built-in port can go too.
  EXPECT_TRUE(DeletePortW(nullptr, nullptr, const_cast<LPWSTR>(u"COM4:")));
  EXPECT_FALSE(Has(PortNames(), u"COM4:"));
  EXPECT_TRUE(Has(PortNames(), u"COM3:"));
}

// Each case starts from a fresh copy of good, so exactly one field is wrong. "sound" must come
// before "again", because the duplicate check depends on the earlier add.
TEST_F(PortsTest, TheTcpMonitorTakesOnlyAWholeSoundPortRecord) {
  HANDLE xcv = OpenXcv(u"XcvMonitor Standard TCP/IP Port");
  auto good = TcpRecord(u"IP_192.168.0.10", u"192.168.0.10");
  struct Case {
    const char* what;
    void (*spoil)(PORT_DATA_1&);
    DWORD bytes;
    DWORD status;
  } cases[] = {
      {"short record", [](PORT_DATA_1&) {}, sizeof(PORT_DATA_1) - 4, ERROR_INVALID_PARAMETER},
      {"version 2", [](PORT_DATA_1& d) { d.dwVersion = 2; }, sizeof(PORT_DATA_1), ERROR_INVALID_LEVEL},
      {"protocol 3", [](PORT_DATA_1& d) { d.dwProtocol = 3; }, sizeof(PORT_DATA_1), ERROR_INVALID_PARAMETER},
      {"unterminated name", [](PORT_DATA_1& d) { std::fill(std::begin(d.sztPortName), std::end(d.sztPortName), u'A'); },
       sizeof(PORT_DATA_1), ERROR_INVALID_PARAMETER},
      {"unterminated queue", [](PORT_DATA_1& d) { std::fill(std::begin(d.sztQueue), std::end(d.sztQueue), u'q'); },
       sizeof(PORT_DATA_1), ERROR_INVALID_PARAMETER},
      {"empty name", [](PORT_DATA_1& d) { d.sztPortName[0] = 0; }, sizeof(PORT_DATA_1), ERROR_INVALID_PARAMETER},
      {"name with a backslash", [](PORT_DATA_1& d) { d.sztPortName[2] = u'\\'; }, sizeof(PORT_DATA_1),
       ERROR_INVALID_PARAMETER},
      {"no host", [](PORT_DATA_1& d) { d.sztHostAddress[0] = d.sztIPAddress[0] = 0; }, sizeof(PORT_DATA_1),
       ERROR_INVALID_PARAMETER},
      {"sound", [](PORT_DATA_1&) {}, sizeof(PORT_DATA_1), 0},
      {"again", [](PORT_DATA_1&) {}, sizeof(PORT_DATA_1), ERROR_ALREADY_EXISTS},
  };
  for (const auto& c : cases) {
    auto record = good;
    c.spoil(record);
    EXPECT_EQ(Xcv(xcv, u"AddPort", &record, c.bytes), c.status) << c.what;
  }
  // Empty input is refused, not treated as a default record.
  EXPECT_EQ(Xcv(xcv, u"AddPort", nullptr, 0), static_cast<DWORD>(ERROR_INVALID_PARAMETER));

  std::vector<BYTE> storage;
  auto ports = spooltest::Ports(storage);
  // The new port is listed last and is marked as network-attached.
  ASSERT_EQ(std::u16string(ports.back().pPortName), u"IP_192.168.0.10");
  EXPECT_EQ(std::u16string(ports.back().pMonitorName), u"Standard TCP/IP Port");
  EXPECT_TRUE(ports.back().fPortType & PORT_TYPE_NET_ATTACHED);
  std::ostringstream dump;
  winplat::DumpMachine(dump);
  // In the dump, each monitor line shows its DLL in parentheses, its ports are indented two
  // spaces, and the port values four spaces.
  EXPECT_NE(dump.str().find("monitor Standard TCP/IP Port (tcpmon.dll)\n  port IP_192.168.0.10\n"), std::string::npos)
      << dump.str();
  EXPECT_NE(dump.str().find("    HostName = \"192.168.0.10\"\n"), std::string::npos);
  EXPECT_NE(dump.str().find("    Queue = \"lp\"\n"), std::string::npos);
  EXPECT_NE(dump.str().find("monitor Local Port (localspl.dll)\n  port COM1:\n"), std::string::npos);

  // A port handle deletes its own port; a local port is not the TCP/IP monitor's to delete.
  EXPECT_EQ(Xcv(xcv, u"DeletePort", u"LPT1:", 12), static_cast<DWORD>(ERROR_UNKNOWN_PORT));
  ClosePrinter(xcv);
  HANDLE port = OpenXcv(u"XcvPort IP_192.168.0.10");
  // A port handle needs no input: the port named in the handle is the one deleted.
  EXPECT_EQ(Xcv(port, u"DeletePort", nullptr, 0), 0u);
  ClosePrinter(port);
  EXPECT_FALSE(Has(PortNames(), u"IP_192.168.0.10"));
}

TEST_F(PortsTest, TransceiverHandlesAreOnlyForMonitorsAndAdministrators) {
  HANDLE none = nullptr;
  // An unknown monitor, an unknown port and a remote server all fail at open time with
  // ERROR_INVALID_PRINTER_NAME.
  for (const char16_t* name : {u",XcvMonitor No Such Monitor", u",XcvPort NOPORT:", u"\\\\ELSEWHERE,XcvMonitor Local Port"}) {
    std::u16string n = name;
    EXPECT_FALSE(OpenPrinterW(n.data(), &none, nullptr)) << winplat::ToUtf8(name);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PRINTER_NAME));
  }
  HANDLE reader = OpenXcv(u"XcvMonitor Local Port", SERVER_ACCESS_ENUMERATE);
  // Opening with only enumerate rights works, but the command's status is ERROR_ACCESS_DENIED.
  EXPECT_EQ(Xcv(reader, u"AddPort", u"NEW:", 10), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  DWORD needed = 0;
  EXPECT_FALSE(GetPrinterW(reader, 2, nullptr, 0, &needed));  // not a printer
  ClosePrinter(reader);
  HANDLE printer = Open(u"RV4400");
  DWORD status = 0;
  // XcvData takes only transceiver handles; a printer handle fails, both while open and after it
  // is closed.
  EXPECT_FALSE(XcvDataW(printer, u"AddPort", nullptr, 0, nullptr, 0, &needed, &status));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  ClosePrinter(printer);
  EXPECT_FALSE(XcvDataW(printer, u"AddPort", nullptr, 0, nullptr, 0, &needed, &status));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));

  // Without a dialog AddPort cannot learn a name.
  EXPECT_FALSE(AddPortW(nullptr, nullptr, const_cast<LPWSTR>(u"Local Port")));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_SUPPORTED));
  EXPECT_FALSE(AddPortW(nullptr, nullptr, const_cast<LPWSTR>(u"No Such Monitor")));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(PortsTest, APrinterNeedsAnExistingPortExceptANetworkPathOn98) {
  EXPECT_FALSE(AddModelPrinter(u"Nowhere", u"NOPORT:"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_UNKNOWN_PORT));
  EXPECT_FALSE(AddModelPrinter(u"Network", u"\\\\srv\\lp1"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_UNKNOWN_PORT));
  // A comma-separated list is accepted when every port in it already exists.
  EXPECT_TRUE(AddModelPrinter(u"Pooled", u"LPT2:,LPT3:"));

  Recreate("98");
  // The "98" machine needs its own driver installed before a printer can be added; there the
  // network path is taken as the port.
  Install9xDriver();
  EXPECT_TRUE(AddModelPrinter(u"Network", u"\\\\srv\\lp1")) << GetLastError();
}

TEST_F(PortsTest, WinPrintIsTheBuiltInPrintProcessor) {
  std::vector<BYTE> storage;
  auto list = Enumerate<PRINTPROCESSOR_INFO_1A>(storage, [](BYTE* b, DWORD n, DWORD* needed, DWORD* count) {
    return EnumPrintProcessorsA(nullptr, const_cast<LPSTR>("Windows NT x86"), 1, b, n, needed, count);
  });
  ASSERT_EQ(list.size(), 1u);
  EXPECT_STREQ(list[0].pName, "WinPrint");
  DWORD needed = 0, count = 0;
  // IA64 is an unknown environment for enumeration, as it was for deleting monitors.
  EXPECT_FALSE(EnumPrintProcessorsW(nullptr, const_cast<LPWSTR>(u"Windows IA64"), 1, nullptr, 0, &needed, &count));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_ENVIRONMENT));
  struct Case {
    const char* name;
    DWORD error;
  } cases[] = {{"WinPrint", ERROR_ACCESS_DENIED}, {"winprint", ERROR_ACCESS_DENIED}, {"Other", ERROR_UNKNOWN_PRINTPROCESSOR}};
  for (const auto& c : cases) {
    EXPECT_FALSE(DeletePrintProcessorA(nullptr, nullptr, const_cast<LPSTR>(c.name)));
    EXPECT_EQ(GetLastError(), c.error) << c.name;
  }
}

}  // namespace
