// The printer interface library's non-UI entries: document properties by fMode, device-mode
// conversion, printer upgrade and printer events, and the device settings in printer data.
#include <winplat/machine/paths.h>
#include <winplat/modules/module_testing.h>
#include <winplat/process/security_testing.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>
#include <tuple>

#include "interface_fixture.h"

using namespace prniftest;

namespace {

class EntryPoints : public InterfaceTest {
 protected:
  void SetUp() override {
    InterfaceTest::SetUp();
    sheets_ = Entry<PFN_DrvDocumentPropertySheets>("DrvDocumentPropertySheets");
    ASSERT_TRUE(sheets_);
  }
  // The no-UI path: no PROPSHEETUI_INFO, the header as lParam.
  LONG NoUi(DWORD fMode, DEVMODEW* in, GuardedBuffer* out, DWORD* cbOut = nullptr) {
    DOCUMENTPROPERTYHEADER h = {};
    h.cbSize = sizeof h;
    h.hPrinter = printer_;
    h.pszPrinterName = Name();
    h.pdmIn = in;
    h.pdmOut = out ? out->Devmode() : nullptr;
    h.cbOut = out ? static_cast<DWORD>(out->size) : 0;
    h.fMode = fMode;
    LONG r = sheets_(nullptr, reinterpret_cast<LPARAM>(&h));
    if (cbOut) *cbOut = h.cbOut;
    return r;
  }
  PFN_DrvDocumentPropertySheets sheets_ = nullptr;
};

// An input of the Windows 3.1 size with a 32-byte private part, and one of this driver's size.
std::vector<BYTE> OldInput() {
  std::vector<BYTE> b(188 + 32, 0);
  auto* dm = reinterpret_cast<DEVMODEW*>(b.data());
  dm->dmSpecVersion = 0x320;
  dm->dmSize = 188;
  dm->dmDriverExtra = 32;
  return b;
}

TEST_F(EntryPoints, DocumentPropertiesWithoutUiFollowFModeAndNeverPassTheCallersBuffer) {
  GuardedBuffer full(DRIVER_DEVMODE_SIZE);
  ASSERT_EQ(NoUi(DM_COPY, nullptr, &full), 1);
  std::vector<BYTE> current(full.bytes.begin(), full.bytes.begin() + DRIVER_DEVMODE_SIZE);
  std::vector<BYTE> old = OldInput();
  auto* oldIn = reinterpret_cast<DEVMODEW*>(old.data());
  auto* currentIn = reinterpret_cast<DEVMODEW*>(current.data());
  struct Case {
    const char* name;
    DWORD fMode;
    DEVMODEW* in;
    size_t room;  // 0: no output buffer
    LONG result;
    size_t written;
    WORD dmSize;
  } cases[] = {
      {"size question with an output", 0, nullptr, 1112, 1112, 0, 0},
      {"copy without output", DM_COPY, nullptr, 0, 1112, 0, 0},
      {"copy, no input", DM_COPY, nullptr, 1112, 1, 1112, 220},
      {"update, no input", DM_UPDATE, nullptr, 1112, 1, 1112, 220},
      {"copy without permission (no sheet to guard)", DM_COPY | DM_NOPERMISSION, nullptr, 1112, 1, 1112, 220},
      {"copy into the caller's old version", DM_COPY, oldIn, 220, 1, 220, 188},
      {"copy of the current version", DM_COPY, currentIn, 1112, 1, 1112, 220},
      {"a buffer one byte short", DM_COPY, nullptr, 1111, -1, 0, 0},
      {"an old version one byte short", DM_COPY, oldIn, 219, -1, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GuardedBuffer out(c.room);
    DWORD cbOut = 0;
    SetLastError(0);
    EXPECT_EQ(NoUi(c.fMode, c.in, c.room ? &out : nullptr, &cbOut), c.result);
    EXPECT_EQ(cbOut, 1112u);
    if (!c.room) continue;
    EXPECT_TRUE(out.GuardIntact());
    EXPECT_LE(out.Written(), c.written);
    if (c.result < 0) {
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    }
    if (c.written) {
      EXPECT_EQ(out.Devmode()->dmSize, c.dmSize);
    }
  }
  // The old version keeps its private size.
  GuardedBuffer out(220);
  ASSERT_EQ(NoUi(DM_COPY, oldIn, &out), 1);
  EXPECT_EQ(out.Devmode()->dmDriverExtra, 32);
  // No header at all.
  EXPECT_EQ(sheets_(nullptr, 0), -1);
}

TEST_F(EntryPoints, ConvertDevModeChecksTheBufferBeforeWriting) {
  auto convert = Entry<PFN_DrvConvertDevMode>("DrvConvertDevMode");
  ASSERT_TRUE(convert);
  GuardedBuffer source(DRIVER_DEVMODE_SIZE);
  LONG size = DRIVER_DEVMODE_SIZE;
  ASSERT_TRUE(convert(Name(), nullptr, source.Devmode(), &size, CDM_DRIVER_DEFAULT));
  struct Case {
    DWORD fMode;
    LONG room;
    BOOL ok;
    LONG needed;
    WORD dmSize;
  } cases[] = {
      {CDM_DRIVER_DEFAULT, 1111, FALSE, 1112, 0}, {CDM_DRIVER_DEFAULT, 1112, TRUE, 1112, 220},
      {CDM_CONVERT351, 219, FALSE, 220, 0},        {CDM_CONVERT351, 220, TRUE, 220, 188},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.fMode) + " into " + std::to_string(c.room));
    GuardedBuffer out(static_cast<size_t>(c.room));
    LONG needed = c.room;
    SetLastError(0);
    EXPECT_EQ(convert(Name(), source.Devmode(), out.Devmode(), &needed, c.fMode), c.ok);
    EXPECT_EQ(needed, c.needed);
    EXPECT_TRUE(out.GuardIntact());
    if (!c.ok) {
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
      EXPECT_EQ(out.Written(), 0u);
    } else {
      EXPECT_EQ(out.Devmode()->dmSize, c.dmSize);
    }
  }
  EXPECT_EQ(source.Driver()->dmPrivate.Signature, DRIVER_SIGNATURE);
  // The default needs the printer: an unknown name fails.
  GuardedBuffer out(DRIVER_DEVMODE_SIZE);
  size = DRIVER_DEVMODE_SIZE;
  EXPECT_FALSE(convert(const_cast<LPWSTR>(u"Nobody"), nullptr, out.Devmode(), &size, CDM_DRIVER_DEFAULT));
}

// A printer with no stored device mode reports the driver's default in its level-2 record,
// from GetPrinter and EnumPrinters in both character sets; a stored one is reported as stored.
TEST_F(EntryPoints, PrinterRecordCarriesTheDriversDefaultUntilOneIsStored) {
  auto convert = Entry<PFN_DrvConvertDevMode>("DrvConvertDevMode");
  ASSERT_TRUE(convert);
  std::vector<BYTE> expected(DRIVER_DEVMODE_SIZE);
  LONG size = DRIVER_DEVMODE_SIZE;
  ASSERT_TRUE(convert(Name(), nullptr, reinterpret_cast<DEVMODEW*>(expected.data()), &size, CDM_DRIVER_DEFAULT));
  ASSERT_EQ(expected.size(), 1112u);
  auto fetch = [](auto call) {
    DWORD needed = 0, count = 0;
    call(nullptr, 0, &needed, &count);
    std::vector<BYTE> buffer(needed ? needed : 1);
    EXPECT_TRUE(call(buffer.data(), needed, &needed, &count)) << GetLastError();
    return buffer;
  };
  HANDLE printer = printer_;
  auto records = [&] {
    std::vector<std::vector<BYTE>> wide, ansi;
    wide.push_back(fetch([&](LPBYTE b, DWORD n, LPDWORD needed, LPDWORD) { return GetPrinterW(printer, 2, b, n, needed); }));
    wide.push_back(fetch([](LPBYTE b, DWORD n, LPDWORD needed, LPDWORD count) {
      return EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, b, n, needed, count);
    }));
    ansi.push_back(fetch([&](LPBYTE b, DWORD n, LPDWORD needed, LPDWORD) { return GetPrinterA(printer, 2, b, n, needed); }));
    ansi.push_back(fetch([](LPBYTE b, DWORD n, LPDWORD needed, LPDWORD count) {
      return EnumPrintersA(PRINTER_ENUM_LOCAL, nullptr, 2, b, n, needed, count);
    }));
    return std::pair(std::move(wide), std::move(ansi));
  };
  auto [wide, ansi] = records();
  for (auto& w : wide) {
    const DEVMODEW* dm = reinterpret_cast<PRINTER_INFO_2W*>(w.data())->pDevMode;
    ASSERT_TRUE(dm);
    EXPECT_EQ(size_t(dm->dmSize) + dm->dmDriverExtra, expected.size());
    EXPECT_EQ(std::memcmp(dm, expected.data(), expected.size()), 0);
  }
  for (auto& a : ansi) {
    const DEVMODEA* dm = reinterpret_cast<PRINTER_INFO_2A*>(a.data())->pDevMode;
    ASSERT_TRUE(dm);
    EXPECT_EQ(dm->dmSize, sizeof(DEVMODEA));
    EXPECT_EQ(dm->dmDriverExtra, expected.size() - sizeof(DEVMODEW));
    EXPECT_EQ(dm->dmCopies, reinterpret_cast<const DEVMODEW*>(expected.data())->dmCopies);
    EXPECT_EQ(std::memcmp(reinterpret_cast<const BYTE*>(dm) + dm->dmSize, expected.data() + sizeof(DEVMODEW),
                          dm->dmDriverExtra),
              0);
  }

  // Once the printer has a device mode of its own, that one is reported.
  auto* info = reinterpret_cast<PRINTER_INFO_2W*>(wide[0].data());
  std::vector<BYTE> stored = expected;
  reinterpret_cast<DEVMODEW*>(stored.data())->dmCopies = 9;
  info->pDevMode = reinterpret_cast<DEVMODEW*>(stored.data());
  ASSERT_TRUE(SetPrinterW(printer_, 2, wide[0].data(), 0)) << GetLastError();
  std::tie(wide, ansi) = records();
  for (auto& w : wide) {
    const DEVMODEW* dm = reinterpret_cast<PRINTER_INFO_2W*>(w.data())->pDevMode;
    ASSERT_TRUE(dm);
    EXPECT_EQ(std::memcmp(dm, stored.data(), stored.size()), 0);
  }
  for (auto& a : ansi) {
    const DEVMODEA* dm = reinterpret_cast<PRINTER_INFO_2A*>(a.data())->pDevMode;
    ASSERT_TRUE(dm);
    EXPECT_EQ(dm->dmCopies, 9);
  }
}

// Polling the record does not load the driver's libraries again while the driver and its
// files are unchanged: with the interface library made unloadable the record still carries
// the default. A change of the printer's driver or of a driver file has the driver asked again.
TEST_F(EntryPoints, PrinterRecordKeepsTheDriversDefaultWhileTheDriverIsUnchanged) {
  const std::u16string folder = u"C:\\WINDOWS\\system32\\spool\\DRIVERS\\W32X86\\3\\";
  auto host = [&](const char16_t* leaf) { return winplat::ResolveWinPath(folder + leaf)->host; };
  auto wideRecord = [&] {
    DWORD needed = 0;
    GetPrinterW(printer_, 2, nullptr, 0, &needed);
    std::vector<BYTE> buffer(needed ? needed : 1);
    EXPECT_TRUE(GetPrinterW(printer_, 2, buffer.data(), needed, &needed)) << GetLastError();
    return buffer;
  };
  auto devmodeOf = [](const PRINTER_INFO_2W* info) {
    const auto* dm = reinterpret_cast<const BYTE*>(info->pDevMode);
    return dm ? std::vector<BYTE>(dm, dm + info->pDevMode->dmSize + info->pDevMode->dmDriverExtra) : std::vector<BYTE>();
  };
  auto polled = [&] {
    auto record = wideRecord();
    return devmodeOf(reinterpret_cast<PRINTER_INFO_2W*>(record.data()));
  };
  auto enumerated = [&] {
    DWORD needed = 0, count = 0;
    EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, nullptr, 0, &needed, &count);
    std::vector<BYTE> buffer(needed ? needed : 1);
    EXPECT_TRUE(EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, buffer.data(), needed, &needed, &count));
    EXPECT_EQ(count, 1u);
    return devmodeOf(reinterpret_cast<PRINTER_INFO_2W*>(buffer.data()));
  };
  // A file changed just now is not trusted until its stamp is old enough to tell a change.
  auto settle = [] { std::this_thread::sleep_for(std::chrono::milliseconds(40)); };
  auto unloadable = [](bool missing) { winplat::test::SetModuleMissing(u"RV442pi.dll", missing); };

  settle();
  const std::vector<BYTE> first = polled();
  ASSERT_EQ(first.size(), size_t(DRIVER_DEVMODE_SIZE));
  unloadable(true);
  EXPECT_EQ(polled(), first);
  EXPECT_EQ(enumerated(), first);
  unloadable(false);

  std::u16string copyName = u"Hadrel RV4400 Copy", driverPath = folder + u"RV442dr.dll",
                 dataPath = folder + u"RV442.dat", configPath = folder + u"RV442pi.dll";
  auto rewrite = [&](const char16_t* leaf) {
    std::ifstream in(host(leaf), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::ofstream(host(leaf), std::ios::binary | std::ios::trunc) << bytes;  // same bytes, in place
  };
  struct Change {
    const char* what;
    std::function<void()> apply;
    const char16_t* deviceName;  // the default's device name afterwards (the driver's name)
  } changes[] = {
      {"the interface library replaced",
       [&] {
         std::filesystem::copy_file(host(u"RV442pi.dll"), host(u"RV442pi.dll").string() + ".new");
         std::filesystem::rename(host(u"RV442pi.dll").string() + ".new", host(u"RV442pi.dll"));
       },
       rvinstall::kModelName},
      {"the data file rewritten in place", [&] { rewrite(u"RV442.dat"); }, rvinstall::kModelName},
      {"a dependent file rewritten in place", [&] { rewrite(u"RV44xWM.dat"); }, rvinstall::kModelName},
      {"the printer given another driver of the same files",
       [&] {
         DRIVER_INFO_2W copy = {3, copyName.data(), nullptr, driverPath.data(), dataPath.data(), configPath.data()};
         ASSERT_TRUE(AddPrinterDriverW(nullptr, 2, reinterpret_cast<LPBYTE>(&copy))) << GetLastError();
         auto record = wideRecord();
         auto* info = reinterpret_cast<PRINTER_INFO_2W*>(record.data());
         info->pDriverName = copyName.data();
         info->pDevMode = nullptr;  // none stored still
         ASSERT_TRUE(SetPrinterW(printer_, 2, record.data(), 0)) << GetLastError();
       },
       copyName.c_str()},
  };
  for (const auto& c : changes) {
    SCOPED_TRACE(c.what);
    unloadable(true);
    c.apply();
    EXPECT_TRUE(polled().empty());  // asked again, and the library could not be loaded
    unloadable(false);
    settle();
    const std::vector<BYTE> now = polled();
    ASSERT_EQ(now.size(), size_t(DRIVER_DEVMODE_SIZE));
    EXPECT_EQ(std::u16string(reinterpret_cast<const DEVMODEW*>(now.data())->dmDeviceName), c.deviceName);
    unloadable(true);
    EXPECT_EQ(polled(), now);  // kept again
    unloadable(false);
  }
}

TEST_F(EntryPoints, UpgradeOnlyOpensTheNamedPrinterAndOnlyACacheRefreshDoesWork) {
  auto upgrade = Entry<PFN_DrvUpgradePrinter>("DrvUpgradePrinter");
  auto event = Entry<PFN_DrvPrinterEvent>("DrvPrinterEvent");
  ASSERT_TRUE(upgrade && event);
  DRIVER_UPGRADE_INFO_1 known = {Name(), nullptr}, unknown = {const_cast<LPWSTR>(u"Nobody"), nullptr};
  struct Upgrade {
    DWORD level;
    DRIVER_UPGRADE_INFO_1* info;
    BOOL ok;
  } upgrades[] = {{1, &known, TRUE}, {2, &known, FALSE}, {1, &unknown, FALSE}, {1, nullptr, FALSE}};
  for (const auto& u : upgrades) {
    SetLastError(0);
    EXPECT_EQ(upgrade(u.level, reinterpret_cast<LPBYTE>(u.info)), u.ok);
    if (!u.ok) {
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    }
  }

  winplat::security_testing::Reset();
  EXPECT_TRUE(event(Name(), PRINTER_EVENT_INITIALIZE, 0, 0));
  EXPECT_TRUE(event(Name(), PRINTER_EVENT_DELETE, 0, 0));
  EXPECT_TRUE(winplat::security_testing::Calls().empty());
  EXPECT_TRUE(event(Name(), PRINTER_EVENT_CACHE_REFRESH, 0, 0));
  auto calls = winplat::security_testing::Calls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].function, "RevertToPrinterSelf");
  EXPECT_EQ(calls[1].function, "ImpersonatePrinterClient");
  winplat::test::SetModuleMissing(u"spoolss.dll", true);
  EXPECT_FALSE(event(Name(), PRINTER_EVENT_CACHE_REFRESH, 0, 0));
  winplat::test::SetModuleMissing(u"spoolss.dll", false);
}

TEST_F(EntryPoints, StoredDeviceSettingsAreTakenOnlyWhenTheirSizeIsTrue) {
  struct Case {
    const char* name;
    bool store;
    DWORD sizeType;
    DWORD sizeValue;
    std::vector<DWORD> data;
    std::vector<DWORD> expected;
  } cases[] = {
      {"nothing stored", false, REG_DWORD, 0, {}, {1, 2, 0, 0, 0}},
      {"the 20 bytes written by the sheets", true, REG_DWORD, 20, {5, 6, 7, 8, 9}, {5, 6, 7, 8, 9}},
      {"a shorter block is zero-filled", true, REG_DWORD, 8, {5, 6}, {5, 6, 0, 0, 0}},
      {"a size the data does not have", true, REG_DWORD, 20, {5, 6, 7}, {1, 2, 0, 0, 0}},
      {"a zero size", true, REG_DWORD, 0, {5, 6, 7, 8, 9}, {1, 2, 0, 0, 0}},
      {"a size of the wrong type", true, REG_BINARY, 20, {5, 6, 7, 8, 9}, {1, 2, 0, 0, 0}},
      {"an absurd size", true, REG_DWORD, 0x7FFFFFFF, {5, 6, 7, 8, 9}, {1, 2, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DeletePrinterDataW(printer_, const_cast<LPWSTR>(u"PrinterDataSize"));
    DeletePrinterDataW(printer_, const_cast<LPWSTR>(u"PrinterData"));
    if (c.store) {
      DWORD size = c.sizeValue;
      ASSERT_EQ(SetPrinterDataW(printer_, const_cast<LPWSTR>(u"PrinterDataSize"), c.sizeType, reinterpret_cast<LPBYTE>(&size),
                                sizeof size),
                static_cast<DWORD>(ERROR_SUCCESS));
      auto data = c.data;
      ASSERT_EQ(SetPrinterDataW(printer_, const_cast<LPWSTR>(u"PrinterData"), REG_BINARY, reinterpret_cast<LPBYTE>(data.data()),
                                static_cast<DWORD>(data.size() * sizeof(DWORD))),
                static_cast<DWORD>(ERROR_SUCCESS));
    }
    GuardedBuffer out(DRIVER_DEVMODE_SIZE);
    ASSERT_EQ(NoUi(DM_COPY, nullptr, &out), 1);
    std::vector<DWORD> got(out.Driver()->dmPrivate.DeviceData, out.Driver()->dmPrivate.DeviceData + 5);
    EXPECT_EQ(got, c.expected);
  }
}

}  // namespace
